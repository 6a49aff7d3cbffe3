// The X11 UI in a parent window of the test's own on an X server of its own: it opens inside
// the parent at the panel's size, asks the DSP for the panel, and a click on a step key
// sends the step's message, which the DSP takes.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cards/CardFile.h"
#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "ui/CardMenu.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"
#include "plugin/PluginUris.h"
#include "tests/plugin/Lv2TestHost.h"

namespace quillmark::plugin::testing {
namespace {

// Xvfb on a display it chooses, for the test's life.
class XServer {
public:
    XServer() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        std::string number;
        char c;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeEnds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Written {
    uint32_t port;
    uint32_t protocol;
    std::vector<uint8_t> bytes;
};

void Record(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    static_cast<std::vector<Written>*>(controller)->push_back({port, protocol, std::vector<uint8_t>(bytes, bytes + size)});
}

// Where the step key of (line, step) is on the panel of that client size.
platform::PixelRect StepKeyRect(platform::PixelSize client, int line, int step) {
    const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(client);
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (!IsStepKey(row)) continue;
        const StepKeyPlace place = StepKeyPosition(LayoutTable[static_cast<std::size_t>(row)].name);
        if (place.valid && place.line == line && place.step == step) return ElementClientRect(window, row, 0);
    }
    return {};
}

void Click(Display* display, ::Window window, int x, int y) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display, False);
}

// The UI in a parent window of the test's own, on an X server of the test's own, in a
// working folder of its own that must stay empty.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("plugin-ui-" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        before = std::filesystem::current_path();
        std::filesystem::current_path(home);
        ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.Name().c_str(), 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 700, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        library = dlopen(PERCUSSOMATIC_UI_OBJECT, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
        UridMap& urids = world.Urids();
        resize = {sizes, [](LV2UI_Feature_Handle handle, int width, int height) {
                      auto* w = static_cast<int*>(handle);
                      w[0] = width;
                      w[1] = height;
                      return 0;
                  }};
        mapFeature = {LV2_URID__map, urids.Feature()};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        resizeFeature = {LV2_UI__resize, &resize};
        const LV2_Feature* features[] = {&mapFeature, &parentFeature, &resizeFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        ui = descriptor->instantiate(descriptor, kPluginUri, PERCUSSOMATIC_LV2_PATH "/percussomatic.lv2/", Record,
                                     &written, &widget, features);
        ASSERT_NE(ui, nullptr);
        child = static_cast<::Window>(reinterpret_cast<uintptr_t>(widget));
        eventTransfer = urids.Map(LV2_ATOM__eventTransfer);
    }

    void TearDown() override {
        if (ui != nullptr) descriptor->cleanup(ui);
        if (library != nullptr) dlclose(library);
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
        std::filesystem::current_path(before);
        std::filesystem::remove_all(home);
    }

    // Idle calls until `done` holds, or a second went by.
    template <class Done>
    void IdleUntil(Done done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            idle->idle(ui);
        }
    }

    // What the DSP says, handed to the UI as a host does.
    void Tell(const PluginRun& dsp) {
        for (const std::vector<uint8_t>& atom : dsp.toldAtoms) {
            descriptor->port_event(ui, kNotifyPort, static_cast<uint32_t>(atom.size()), eventTransfer, atom.data());
        }
    }

    // What the UI wrote, handed to the DSP as a host does: the messages and the controls.
    void Forward(PluginRun& dsp, uint32_t frames) {
        std::vector<HostEvent> events;
        for (const Written& w : written) {
            if (w.protocol != eventTransfer) continue;
            HostEvent message;
            message.kind = HostEvent::Kind::atom;
            message.atom = w.bytes;
            events.push_back(message);
        }
        dsp.Run(frames, events);
    }

    LV2_URID TypeOf(const Written& w) const {
        return w.protocol == eventTransfer ? reinterpret_cast<const LV2_Atom_Object*>(w.bytes.data())->body.otype : 0;
    }

    platform::PixelRect Rect(const char* name) {
        const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(platform::PixelSize{sizes[0], sizes[1]});
        for (int row = 0; row < kLayoutRowCount; ++row) {
            if (std::string_view(LayoutTable[static_cast<std::size_t>(row)].name) == name) {
                return ElementClientRect(window, row, 0);
            }
        }
        return {};
    }

    static int Middle(int a, int b) { return (a + b) / 2; }

    std::filesystem::path home, before;
    XServer server;
    Display* display = nullptr;
    ::Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    Lv2World world;
    std::vector<Written> written;
    int sizes[2] = {0, 0};  // as the UI last asked the host
    LV2UI_Resize resize{};
    LV2_Feature mapFeature{}, parentFeature{}, resizeFeature{};
    LV2UI_Handle ui = nullptr;
    ::Window child = 0;
    LV2_URID eventTransfer = 0;
};

TEST_F(UiTest, AClickOnAStepKeyInsideTheHostsWindowReachesTheDsp) {
    UridMap& urids = world.Urids();
    // Inside the parent, at the size it told the host.
    ::Window root = 0;
    ::Window parentOf = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, child, &root, &parentOf, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parentOf, parent);
    const platform::PixelRect size = WindowSizeForScale(0.6);
    EXPECT_EQ(sizes[0], size.right - size.left);
    EXPECT_EQ(sizes[1], size.bottom - size.top);
    // It asked the DSP for the panel.

    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].protocol, eventTransfer);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_Object*>(written[0].bytes.data())->body.otype, urids.Map(kPanelWantedUri));
    written.clear();

    for (int i = 0; i < 5; ++i) idle->idle(ui);
    EXPECT_TRUE(written.empty()) << "the UI sent something without being touched";
    const platform::PixelRect key = StepKeyRect({sizes[0], sizes[1]}, 5, 2);
    ASSERT_LT(key.left, key.right);
    Click(display, child, (key.left + key.right) / 2, (key.top + key.bottom) / 2);
    for (int i = 0; i < 50 && written.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        idle->idle(ui);
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].port, kEventsInPort);
    EXPECT_EQ(written[0].protocol, eventTransfer);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_Object*>(written[0].bytes.data())->body.otype, urids.Map(kStepKeyUri));

    // The DSP takes the message as a host hands it over, and tells the panel it has it.
    PluginRun dsp(world, 48000.0);
    HostEvent message;
    message.kind = HostEvent::Kind::atom;
    message.atom = written[0].bytes;
    dsp.Run(64, {message});
    EXPECT_EQ(dsp.toldLines[5], 1 << 2);

    // Ctrl and plus zoom by the standalone's step, through the host's resize, and write no
    // scale file where the host runs.
    XEvent press{};
    press.xkey.type = KeyPress;
    press.xkey.display = display;
    press.xkey.window = child;
    press.xkey.state = ControlMask;
    press.xkey.keycode = XKeysymToKeycode(display, XK_equal);
    press.xkey.same_screen = True;
    XSendEvent(display, child, True, KeyPressMask, &press);
    XSync(display, False);
    const platform::PixelRect zoomed = WindowSizeForScale(0.65);
    for (int i = 0; i < 50 && sizes[0] != zoomed.right - zoomed.left; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        idle->idle(ui);
    }
    EXPECT_EQ(sizes[0], zoomed.right - zoomed.left);
    EXPECT_EQ(sizes[1], zoomed.bottom - zoomed.top);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, child, &attributes);
    EXPECT_EQ(attributes.width, sizes[0]);
    EXPECT_TRUE(std::filesystem::is_empty(home));

}

TEST_F(UiTest, TheCardMenuLoadsTheDspsCardsAndSavesIntoTheDsp) {
    UridMap& urids = world.Urids();
    // The DSP's bank holds a card in slot 0: the bass drum on steps 4 and 12, length 12.
    PunchCard card;
    card.present = true;
    card.title = u"SLOW ROCK";
    card.grid[5][4] = card.grid[5][12] = true;
    card.settings.hasSettings = true;
    card.settings.sequenceLength = 12;
    card.settings.lineVolumes[5] = 0.5f;
    card.settings.instrumentEnabled[11] = true;  // switch order: B of line 6
    card.settings.effectRoomSize = 0.61f;
    PluginRun dsp(world, 48000.0);
    HostEvent saved;
    saved.kind = HostEvent::Kind::card;
    saved.values[0] = 0;
    saved.text = CardFileText(card, 0);
    dsp.Run(64, {saved});
    Forward(dsp, 64);  // the UI's first message: the panel wanted
    ASSERT_EQ(dsp.toldCards[0], saved.text);
    Tell(dsp);
    written.clear();

    // CARDS, then LOAD: the card goes in and its holes and settings reach the DSP.
    const TopBarRects bar = TopBarLayout(sizes[0]);
    Click(display, child, Middle(bar.cards.left, bar.cards.right), Middle(bar.cards.top, bar.cards.bottom));
    IdleUntil([] { return false; });
    const CardMenuRects menu = CardMenuLayout({sizes[0], sizes[1]});
    Click(display, child, Middle(menu.load.left, menu.load.right), Middle(menu.load.top, menu.load.bottom));
    // The insertion runs on the panel's timers, fired from the idle calls; what it changed
    // goes to the DSP as it happens, the card's settings at its end.
    std::vector<Written> all;
    for (int i = 0; i < 500 && dsp.toldLength != 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        idle->idle(ui);
        Forward(dsp, 64);
        all.insert(all.end(), written.begin(), written.end());
        written.clear();
    }
    EXPECT_EQ(dsp.toldLines[5], (1 << 4) | (1 << 12));
    EXPECT_EQ(dsp.toldSwitches, 1 << 11);
    EXPECT_EQ(dsp.toldLength, 12);
    EXPECT_EQ(dsp.toldReverb[0], 0.61f);
    written = all;
    // The fader's port carries the card's line volume.
    const auto fader = std::find_if(written.begin(), written.end(), [](const Written& w) {
        return w.port == kFirstControlPort + kLineVolume1 + 5 && w.protocol == 0;
    });
    ASSERT_NE(fader, written.end());
    float volume = 0.0f;
    std::memcpy(&volume, fader->bytes.data(), sizeof volume);
    EXPECT_NEAR(volume, 0.5f, 1.0f / 650);

    // A step key more, then CARDS and SAVE: the DSP keeps the card with it; no file is written.
    written.clear();
    const platform::PixelRect key = Rect("bottone_081");  // line 6, step 1
    Click(display, child, Middle(key.left, key.right), Middle(key.top, key.bottom));
    IdleUntil([&] { return !written.empty(); });
    Click(display, child, Middle(bar.cards.left, bar.cards.right), Middle(bar.cards.top, bar.cards.bottom));
    IdleUntil([] { return false; });
    Click(display, child, Middle(menu.save.left, menu.save.right), Middle(menu.save.top, menu.save.bottom));
    const auto cardSent = [&] {
        return std::any_of(written.begin(), written.end(), [&](const Written& w) { return TypeOf(w) == urids.Map(kCardUri); });
    };
    IdleUntil(cardSent);
    ASSERT_TRUE(cardSent());
    Forward(dsp, 64);
    LilvState* state = dsp.SaveState();
    PluginRun restored(world, 48000.0);
    restored.RestoreState(state);
    lilv_state_free(state);
    HostEvent wanted;
    wanted.kind = HostEvent::Kind::panelWanted;
    restored.Run(64, {wanted});
    const std::optional<PunchCard> kept = ParseCardFile(restored.toldCards[0]);
    ASSERT_TRUE(kept.has_value()) << restored.toldCards[0];
    EXPECT_TRUE(kept->grid[5][0] && kept->grid[5][4] && kept->grid[5][12]);
    EXPECT_EQ(kept->settings.sequenceLength, 12u);
    EXPECT_EQ(kept->title, u"SLOW ROCK");
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

// The pixel of our window at (x, y) as 0xRRGGBB.
uint32_t PixelAt(Display* display, ::Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

TEST_F(UiTest, InfoShowsTheAboutPageOverThePanelUntilTheNextPress) {
    IdleUntil([] { return false; });
    // Where the page's paper shows, inside its frame and left of its title.
    const int x = (sizes[0] - 620) / 2 + 30;
    const int y = (sizes[1] - 470) / 2 + 20;
    const uint32_t panel = PixelAt(display, child, x, y);
    constexpr uint32_t kPaper = 0xF6F0DC;
    ASSERT_NE(panel, kPaper);
    const TopBarRects bar = TopBarLayout(sizes[0]);
    Click(display, child, Middle(bar.info.left, bar.info.right), Middle(bar.info.top, bar.info.bottom));
    IdleUntil([&] { return PixelAt(display, child, x, y) == kPaper; });
    EXPECT_EQ(PixelAt(display, child, x, y), kPaper);
    // The press that closes it reaches nothing below.
    const platform::PixelRect key = Rect("bottone_081");
    Click(display, child, Middle(key.left, key.right), Middle(key.top, key.bottom));
    IdleUntil([&] { return PixelAt(display, child, x, y) == panel; });
    EXPECT_EQ(PixelAt(display, child, x, y), panel);
    EXPECT_TRUE(std::none_of(written.begin(), written.end(), [&](const Written& w) {
        return TypeOf(w) == world.Urids().Map(kStepKeyUri);
    }));
}

// The light ink of a label (INFO, CARDS) and the tempo's yellow in a rect of an X image.
struct TopBarInk {
    int grey = 0, yellow = 0;
};

TopBarInk InkIn(XImage* image, const platform::PixelRect& r) {
    TopBarInk ink;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
        for (int x = r.left + 2; x < r.right - 2; ++x) {
            const auto p = static_cast<uint32_t>(XGetPixel(image, x, y));
            const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
                      blue = static_cast<int>(p & 0xFF);
            if (red > 170 && green > 170 && blue > 170) ++ink.grey;
            if (red > 200 && green > 200 && blue < 60) ++ink.yellow;
        }
    }
    return ink;
}

// Inside a host the top bar offers what works there: INFO, the tempo and CARDS; where the
// standalone has EFFECTS and MIDI (windows the plugin has not) there is no label, and a
// press there changes nothing.
TEST_F(UiTest, TheTopBarDrawsNoEffectsOrMidiAndAPressThereDoesNothing) {
    IdleUntil([] { return false; });
    written.clear();
    const TopBarRects bar = TopBarLayout(sizes[0]);
    const auto grab = [&] {
        return XGetImage(display, child, 0, 0, static_cast<unsigned>(sizes[0]), static_cast<unsigned>(sizes[1]), AllPlanes,
                         ZPixmap);
    };
    XImage* before = grab();
    ASSERT_NE(before, nullptr);
    EXPECT_GT(InkIn(before, bar.info).grey, 20);
    EXPECT_GT(InkIn(before, bar.cards).grey, 20);
    EXPECT_GT(InkIn(before, bar.tempo).yellow, 20);
    for (const platform::PixelRect& r : {bar.effects, bar.midi}) EXPECT_EQ(InkIn(before, r).grey, 0);

    for (const platform::PixelRect& r : {bar.effects, bar.midi}) {
        Click(display, child, Middle(r.left, r.right), Middle(r.top, r.bottom));
    }
    IdleUntil([] { return false; });
    EXPECT_TRUE(written.empty());
    XImage* after = grab();
    ASSERT_NE(after, nullptr);
    int changed = 0;
    for (int y = 0; y < sizes[1]; ++y) {
        for (int x = 0; x < sizes[0]; ++x) changed += XGetPixel(before, x, y) != XGetPixel(after, x, y);
    }
    EXPECT_EQ(changed, 0);
    XDestroyImage(before);
    XDestroyImage(after);
}

}  // namespace
}  // namespace quillmark::plugin::testing

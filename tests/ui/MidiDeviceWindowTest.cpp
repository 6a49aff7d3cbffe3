// The MIDI device window over the headless platform: built as laid out from the MIDI
// button, each command doing its one thing, the list following the ports, the three lines
// following the MIDI side, and the MIDI label green while a device is open.

#include <algorithm>
#include <optional>
#include <string>

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiOut.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "panel/TopBarLayout.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessDirectories.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "platform/headless/HeadlessMidiOutput.h"
#include "platform/headless/HeadlessToolWindow.h"
#include "sequencer/AppMessages.h"
#include "tests/files/TempFolder.h"
#include "tests/ui/OverlayFixture.h"
#include "ui/MidiDeviceWindow.h"

namespace quillmark::testing {
namespace {

using platform::ControlKind;
using platform::PixelRect;

// What the MIDI side saves goes into a folder of the test's own while it lives.
class ProgramFolder {
public:
    // folder_ is a member, so it exists by the time the constructor's body asks for its path.
    ProgramFolder() { platform::SetProgramDirectoryOverride(folder_.Path()); }
    // The override is taken off in the destructor's body, before folder_ itself is destroyed, so
    // it does not outlast the folder it names.
    ~ProgramFolder() { platform::SetProgramDirectoryOverride(""); }
    // Not copyable: the override is one setting for the whole process, and a copy's end would take
    // it off while the first object still counts on it.
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    TempFolder folder_;
};

// Runs the window against pretend ports and a program folder of its own. A control's press mostly
// posts a message to the main window, so the tests press, call Pump to have the message handled,
// and then read the controls and the machine.
class MidiWindowTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        headless::ResetHeadlessMidi();
        // The ids 3 and 7 differ from the list positions 0 and 1, so code that mixes up the two
        // opens the wrong port or none.
        headless::SetHeadlessMidiPorts({{3, "JACK: pad:out"}, {7, "JACK: keys:out"}});
    }
    void TearDown() override {
        // The window goes first, while the ui and the machine it shows still exist.
        DestroyMidiDeviceWindow(ui);
        // Closed while the program folder is still the test's: the machine goes after it.
        CloseMidiInput(machine.midi);
        headless::ResetHeadlessMidi();
        // Drops messages that were posted but not handled, so the next test does not find them in
        // the queue.
        headless::TakePostedMessages();
        OverlayTest::TearDown();
    }
    // Presses the MIDI label where the top bar has it at the present width. The first call builds
    // the window; later ones show the same window again with its list and controls brought up to
    // date, which several tests use as a refresh.
    platform::WindowHandle Open() {
        PressIn(TopBarLayout(platform::ClientSize(window).width).midi);
        return MidiDeviceWindow(ui);
    }
    // Runs what the window posted to the main window, as its message loop would.
    void Pump() { headless::PumpPostedMessages(); }
    // Looks the window up anew on each call, so it reads what the control shows now.
    std::u16string Text(int32_t id) const { return platform::ControlText(MidiDeviceWindow(ui), id); }
    std::vector<std::u16string> Entries() const {
        return platform::ListItemTexts(MidiDeviceWindow(ui), kMidiDeviceListId);
    }

    // A member of the fixture, so it is there before SetUp and still there throughout TearDown,
    // whose closing of the input may save into it.
    ProgramFolder programFolder;
};

// Turns a position and a size into edges: Box(18, 16, 410, 22) is {18, 16, 428, 38}.
constexpr PixelRect Box(int32_t x, int32_t y, int32_t width, int32_t height) { return {x, y, x + width, y + height}; }

TEST_F(MidiWindowTest, TheMidiButtonBuildsTheWindowAsLaidOutAndASecondPressRaisesAndRefreshesIt) {
    const platform::WindowHandle w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(headless::ToolWindowTitle(w), u"Percussomatic MIDI");
    EXPECT_EQ(headless::ToolWindowOwner(w), window);
    EXPECT_TRUE(platform::ToolWindowVisible(w));
    const PixelRect frame = platform::WindowScreenRect(w);
    // 454 x 692 in all. The widest controls end at 438 and the lowest at 678, which leaves 16 px
    // at the right and 14 at the bottom.
    EXPECT_EQ(frame.right - frame.left, 470 - 16);
    EXPECT_EQ(frame.bottom - frame.top, 731 - 39);

    // In the order in which the controls are made, since the loop below compares by position. A
    // control that is added or moved needs its row at the same place here.
    const struct {
        int32_t id;
        ControlKind kind;
        PixelRect rect;
        std::u16string text;
        bool sunken;
    } expected[] = {
        {kMidiHeadingId, ControlKind::staticText, Box(18, 16, 410, 22), u"MIDI IN devices connected to the PC:", false},
        {kMidiDeviceListId, ControlKind::listBox, Box(18, 42, 420, 170), u"", true},
        {kMidiConnectId, ControlKind::pushButton, Box(18, 224, 105, 30), u"CONNECT", false},
        {kMidiDisconnectId, ControlKind::pushButton, Box(131, 224, 112, 30), u"DISCONNECT", false},
        {kMidiRescanId, ControlKind::pushButton, Box(251, 224, 90, 30), u"RESCAN", false},
        {kMidiCloseId, ControlKind::pushButton, Box(349, 224, 89, 30), u"CLOSE", false},
        {kMidiConnectedLabelId, ControlKind::staticText, Box(18, 270, 420, 32), u"Connected to: no devices", true},
        {kMidiLearnId, ControlKind::pushButton, Box(18, 314, 120, 30), u"LEARN", false},
        {kMidiClearMappingsId, ControlKind::pushButton, Box(148, 314, 180, 30), u"CLEAR MAPPINGS", false},
        {kMidiStatusLabelId, ControlKind::staticText, Box(18, 354, 420, 34), u"Learn status: idle", true},
        {kMidiSyncHeadingId, ControlKind::staticText, Box(18, 400, 100, 22), u"SYNC MODE:", false},
        {kMidiInternalClockId, ControlKind::radioButton, Box(120, 396, 145, 26), u"INTERNAL CLOCK", false},
        {kMidiClockId, ControlKind::radioButton, Box(275, 396, 130, 26), u"MIDI CLOCK", false},
        {kMidiJackTransportId, ControlKind::radioButton, Box(120, 426, 145, 26), u"JACK TRANSPORT", false},
        {kMidiLinkId, ControlKind::radioButton, Box(275, 426, 130, 26), u"LINK", false},
        {kMidiTimebaseMasterId, ControlKind::checkBox, Box(120, 456, 153, 26), u"TIMEBASE MASTER", false},
        {kMidiInstrumentOutputsId, ControlKind::checkBox, Box(275, 456, 163, 26), u"INSTRUMENT OUTPUTS", false},
        {kMidiSyncLabelId, ControlKind::staticText, Box(18, 490, 420, 34), u"SYNC: INTERNAL BPM: 120.00", true},
        {kMidiOutHeadingId, ControlKind::staticText, Box(18, 540, 100, 22), u"MIDI OUT:", false},
        {kMidiClockOutId, ControlKind::checkBox, Box(120, 536, 130, 26), u"CLOCK OUT", false},
        {kMidiNotesOutId, ControlKind::checkBox, Box(275, 536, 130, 26), u"NOTES OUT", false},
        {kMidiOutDestinationListId, ControlKind::listBox, Box(18, 568, 420, 80), u"", true},
        {kMidiOutPortLabelId, ControlKind::staticText, Box(18, 656, 420, 22), kMidiOutNoDeviceText, false},
    };
    const std::vector<headless::RecordedControl> controls = headless::Controls(w);
    // Stops on a different count, because the loop would otherwise read past the end of the
    // shorter table.
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].id, expected[i].id);
        EXPECT_EQ(controls[i].kind, expected[i].kind);
        EXPECT_EQ(controls[i].rect, expected[i].rect);
        EXPECT_TRUE(Text(expected[i].id) == expected[i].text);
        EXPECT_EQ(controls[i].sunkenEdge, expected[i].sunken);
    }
    EXPECT_TRUE(platform::IsChecked(w, kMidiInternalClockId));
    EXPECT_FALSE(platform::IsChecked(w, kMidiClockId));
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"JACK: pad:out", u"JACK: keys:out"}));
    // Each entry carries its port's id as data: the second entry is port 7, not port 1.
    EXPECT_EQ(platform::ListItemData(w, kMidiDeviceListId, 1), 7);

    // With all ports gone before the second press, the list can only come out right if that press
    // reads the ports again.
    headless::SetHeadlessMidiPorts({});
    PressIn(TopBarLayout(platform::ClientSize(window).width).midi);
    EXPECT_EQ(MidiDeviceWindow(ui), w) << "one window however often pressed";
    // Shown once when built and once more by the second press, which also brings it to the front.
    EXPECT_EQ(headless::ToolWindowShowCount(w), 2);
    // Without ports the list holds one placeholder entry and is not left blank.
    EXPECT_EQ(Entries(), std::vector<std::u16string>{kNoMidiDeviceEntry});
}

// The MIDI label's colour for each state is checked with the other labels' (TopBarTest);
// here, that the state it follows changes and the label is repainted.
TEST_F(MidiWindowTest, ConnectingFromTheListNamesTheDeviceAndRepaintsTheMidiLabel) {
    const platform::WindowHandle w = Open();
    const PixelRect midiBox = TopBarLayout(platform::ClientSize(window).width).midi;
    // True when one repainted area covers the whole MIDI label. It also clears the records, so
    // each call judges only what was repainted since the one before.
    const auto repaintedMidiLabel = [&] {
        const std::vector<PixelRect> rects = headless::InvalidatedRects(window);
        headless::ClearWindowRecords(window);
        return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
            return r.left <= midiBox.left && r.top <= midiBox.top && r.right >= midiBox.right && r.bottom >= midiBox.bottom;
        });
    };
    // Opening the window may have repainted the main window already; that must not count for the
    // connection.
    headless::ClearWindowRecords(window);

    // A double click chooses the entry and connects it in one go. The opening itself happens when
    // the posted message is handled, hence the Pump before the checks.
    ASSERT_TRUE(headless::DoubleClickListItem(w, kMidiDeviceListId, 1));
    Pump();
    EXPECT_EQ(headless::OpenHeadlessMidiPort(), 7u);
    EXPECT_TRUE(Text(kMidiConnectedLabelId) == u"Connected to: JACK: keys:out");
    // The program folder is the test's own and has no profile in it, so the status asks for LEARN.
    EXPECT_TRUE(Text(kMidiStatusLabelId) == u"Connected - no profile found. Press LEARN.");
    EXPECT_TRUE(machine.midi.midiPort.open);
    EXPECT_TRUE(repaintedMidiLabel());

    headless::ClickControl(w, kMidiRescanId);
    // RESCAN fills the list afresh, which would lose the selection if it were not set again from
    // the open port.
    EXPECT_EQ(platform::SelectedListItem(w, kMidiDeviceListId), 1) << "the open device is selected again";

    // Disconnecting is checked on every side at once: the port, the two lines, the state the label
    // follows and the label's repaint.
    headless::ClickControl(w, kMidiDisconnectId);
    Pump();
    EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
    EXPECT_TRUE(Text(kMidiConnectedLabelId) == u"Connected to: no devices");
    EXPECT_TRUE(Text(kMidiStatusLabelId) == u"No MIDI device connected");
    EXPECT_FALSE(machine.midi.midiPort.open);
    EXPECT_TRUE(repaintedMidiLabel());
}

TEST_F(MidiWindowTest, ADeviceThatVanishedOrRefusesLeavesThePortClosedWithItsStatus) {
    const platform::WindowHandle w = Open();
    // Nothing has been chosen in the list yet, so there is no device to connect.
    headless::ClickControl(w, kMidiConnectId);
    Pump();
    EXPECT_TRUE(headless::TakePostedMessages().empty()) << "nothing selected: nothing happens";

    // Chosen while the port still exists; the list is not scanned again before CONNECT, so it
    // offers a port that is gone.
    headless::ClickListItem(w, kMidiDeviceListId, 0);
    headless::SetHeadlessMidiPorts({{7, "JACK: keys:out"}});  // id 3 went away meanwhile
    headless::ClickControl(w, kMidiConnectId);
    Pump();
    EXPECT_FALSE(machine.midi.midiPort.open);
    // The status names the device by the entry that was chosen, as the system no longer lists it.
    EXPECT_TRUE(Text(kMidiStatusLabelId) == u"MIDI device no longer connected: JACK: pad:out");

    // The port stays listed but refuses to open, the other way in which connecting can fail. After
    // the rescan it is the only entry, so it stands at position 0.
    headless::FailHeadlessMidiOpen(7);
    headless::ClickControl(w, kMidiRescanId);
    headless::ClickListItem(w, kMidiDeviceListId, 0);
    headless::ClickControl(w, kMidiConnectId);
    Pump();
    EXPECT_FALSE(machine.midi.midiPort.open);
    EXPECT_TRUE(Text(kMidiConnectedLabelId) == u"Connected to: no devices");
}

// Here ids equal positions, so when A leaves and the rest are renumbered, B's old id 1 belongs to
// C.
const std::vector<platform::MidiInputInfo> kThree = {{0, "JACK: A:out"}, {1, "JACK: B:out"}, {2, "JACK: C:out"}};

// One change of the ports, used both for connecting a chosen entry and for finding the connected
// one after RESCAN.
struct PortsCase {
    const char* what;
    std::vector<platform::MidiInputInfo> after;  // the ports once A has left, or more
    // In the first case this is 0: B moved from 1 to 0, and opening the old id would have opened
    // C. With two ports named B it is 1, the one that has kept its id as well as its name.
    std::optional<uint32_t> opens;               // the id that opens as B; none when B is gone
    // A position in the new list, not an id: with the ids kept, B has id 1 but stands at 0.
    int32_t selected;                            // B's entry after RESCAN, -1 for none
};

// A/B/C listed, B chosen, then the ports change: renumbered by position (as a system's
// numbers do), kept, B gone too, or two ports named B.
const PortsCase kPortsCases[] = {
    {"A left, the others renumbered", {{0, "JACK: B:out"}, {1, "JACK: C:out"}}, 0, 0},
    {"A left, ids kept", {{1, "JACK: B:out"}, {2, "JACK: C:out"}}, 1, 0},
    {"B left too", {{0, "JACK: C:out"}}, std::nullopt, -1},
    {"A left and another B came first", {{0, "JACK: B:out"}, {1, "JACK: B:out"}, {2, "JACK: C:out"}}, 1, 1},
};

TEST_F(MidiWindowTest, TheChosenEntryOpensByItsNameWhenPortsComeAndGo) {
    for (const PortsCase& c : kPortsCases) {
        SCOPED_TRACE(c.what);
        // The window lasts from case to case, so each one puts the three ports back and opens it
        // again to have them listed.
        headless::SetHeadlessMidiPorts(kThree);
        const platform::WindowHandle w = Open();
        // Closes what the case before connected, so an open port afterwards is this case's own
        // work.
        CloseMidiInput(machine.midi);
        Pump();
        // B is chosen before the ports change and connected after it, which is the gap in which an
        // id can go stale.
        headless::ClickListItem(w, kMidiDeviceListId, 1);
        headless::SetHeadlessMidiPorts(c.after);
        headless::ClickControl(w, kMidiConnectId);
        Pump();
        if (c.opens) {
            // The right name on the label is not enough: two ports may both be called B, so the id
            // that was opened is compared too.
            EXPECT_EQ(headless::OpenHeadlessMidiPort(), c.opens);
            EXPECT_TRUE(Text(kMidiConnectedLabelId) == u"Connected to: JACK: B:out");
            // The name is also kept as the last device, without the id, which may mean another
            // port later.
            EXPECT_EQ(machine.midi.lastDeviceName, u"JACK: B:out");
        } else {
            EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
            EXPECT_TRUE(Text(kMidiConnectedLabelId) == u"Connected to: no devices");
            // When no port has the name, nothing is opened in its place and the status says which
            // device was meant.
            EXPECT_TRUE(Text(kMidiStatusLabelId) == u"MIDI device no longer connected: JACK: B:out");
        }
    }
}

TEST_F(MidiWindowTest, RescanSelectsTheConnectedDeviceAgainByItsName) {
    for (const PortsCase& c : kPortsCases) {
        SCOPED_TRACE(c.what);
        headless::SetHeadlessMidiPorts(kThree);
        const platform::WindowHandle w = Open();
        // Here B is connected before the ports change, so RESCAN has to find an open device and
        // not just a chosen entry.
        ASSERT_TRUE(headless::DoubleClickListItem(w, kMidiDeviceListId, 1));
        Pump();
        // Checks that B is really the connected one, or the selection below would prove nothing.
        ASSERT_EQ(machine.midi.midiPort.deviceName, u"JACK: B:out");
        headless::SetHeadlessMidiPorts(c.after);
        headless::ClickControl(w, kMidiRescanId);
        // When B is gone the selection is -1: no other entry may look as if it were the connected
        // device.
        EXPECT_EQ(platform::SelectedListItem(w, kMidiDeviceListId), c.selected);
    }
}

TEST_F(MidiWindowTest, LearnClearAndTheClockButtonsPostTheirCodesAndTheLinesFollow) {
    const platform::WindowHandle w = Open();
    // Each button's control id with the code it must send as wParam.
    const struct {
        int32_t id;
        uintptr_t code;
    } posts[] = {{kMidiLearnId, kMidiLearnPressed},
                 {kMidiClearMappingsId, kMidiClearMappings},
                 {kMidiClockId, kMidiSelectMidiClock},
                 {kMidiInternalClockId, kMidiSelectInternalClock}};
    for (const auto& p : posts) {
        headless::ClickControl(w, p.id);
        // The messages are taken out and not pumped, so the codes are checked without being acted
        // on. The same buttons are pressed again further down, with Pump, to see the effect.
        const std::vector<headless::PostedMessage> sent = headless::TakePostedMessages();
        // Exactly one message for each press: a second one would run the command twice.
        ASSERT_EQ(sent.size(), 1u) << p.id;
        EXPECT_EQ(sent[0].window, window);
        EXPECT_EQ(sent[0].message, WM_APP_MIDI);
        EXPECT_EQ(sent[0].wParam, p.code);
    }

    headless::ClickControl(w, kMidiLearnId);
    Pump();
    EXPECT_TRUE(Text(kMidiStatusLabelId) == u"Learn: click a control on the instrument");
    headless::ClickControl(w, kMidiClockId);
    Pump();
    // The two radio buttons are checked together, since choosing one has to release the other.
    EXPECT_TRUE(platform::IsChecked(w, kMidiClockId));
    EXPECT_FALSE(platform::IsChecked(w, kMidiInternalClockId));
    EXPECT_TRUE(Text(kMidiSyncLabelId) == u"SYNC: MIDI CLOCK Waiting for clock...");
    headless::ClickControl(w, kMidiClearMappingsId);
    Pump();
    EXPECT_TRUE(Text(kMidiStatusLabelId) == u"All MIDI mappings cleared");

    // The port's owner is the window that the messages go to. Without one the press must be
    // dropped, as there is nobody to handle it.
    machine.midi.midiPort.ownerWindow = nullptr;
    headless::ClickControl(w, kMidiLearnId);
    EXPECT_TRUE(headless::TakePostedMessages().empty()) << "no owner: no post";
}

TEST_F(MidiWindowTest, TheJackChoicesAreGreyedWithoutOurJackOutputAndOnItPostTheirCodes) {
    platform::WindowHandle w = Open();
    // These three need an output that shares the JACK server's transport. No output is open yet,
    // so they are greyed.
    for (const int32_t id : {kMidiJackTransportId, kMidiTimebaseMasterId, kMidiInstrumentOutputsId}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(platform::IsControlEnabled(w, id));
        EXPECT_FALSE(headless::ClickControl(w, id)) << "a greyed control takes no press";
    }
    // MIDI out goes through the system's MIDI ports instead.
    for (const int32_t id : {kMidiClockOutId, kMidiNotesOutId, kMidiOutDestinationListId}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(platform::IsControlEnabled(w, id));
    }
    EXPECT_TRUE(platform::IsControlEnabled(w, kMidiLinkId)) << "the headless build has Link";
    EXPECT_TRUE(Text(kMidiOutPortLabelId) == kMidiOutNoDeviceText);
    // Empties the queue, so that the counts of one message for each press below start from
    // nothing.
    headless::TakePostedMessages();

    // An output that shares the server's transport and carries MIDI out, as our JACK client does.
    headless::SetHeadlessAudioSharesTransport(true);
    headless::SetHeadlessAudioMidiOut(true);
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    // Opening the window again brings the controls up to date with the new output; those greyed
    // above are now enabled.
    w = Open();
    EXPECT_TRUE(Text(kMidiOutPortLabelId) == u"Sent through the JACK port Percussomatic:midi_out");
    const struct {
        int32_t id;
        uintptr_t code;
        // For a check box this is its new state, 1 or 0, and for a radio button 0. CLOCK OUT
        // stands in the table twice to see it sent on and then off.
        intptr_t lParam;
    } posts[] = {{kMidiJackTransportId, kMidiSelectJackTransport, 0}, {kMidiClockOutId, kMidiClockOutChanged, 1},
                 {kMidiClockOutId, kMidiClockOutChanged, 0},           {kMidiNotesOutId, kMidiNotesOutChanged, 1},
                 {kMidiTimebaseMasterId, kMidiTimebaseMasterChanged, 1}, {kMidiInstrumentOutputsId, kMidiInstrumentOutputsChanged, 1},
                 {kMidiLinkId, kMidiSelectLink, 0}};
    for (const auto& p : posts) {
        SCOPED_TRACE(p.id);
        EXPECT_TRUE(platform::IsControlEnabled(w, p.id));
        ASSERT_TRUE(headless::ClickControl(w, p.id));
        const std::vector<headless::PostedMessage> sent = headless::TakePostedMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].wParam, p.code);
        EXPECT_EQ(sent[0].lParam, p.lParam);
    }

    // Handled as the main window does: the choices reach the MIDI side and the window shows them.
    headless::ClickControl(w, kMidiJackTransportId);
    headless::ClickControl(w, kMidiNotesOutId);  // off again
    headless::ClickControl(w, kMidiClockOutId);  // on
    // All three messages are handled in the order of the presses, and only then do the choices
    // reach the machine.
    Pump();
    EXPECT_TRUE(platform::IsChecked(w, kMidiJackTransportId));
    EXPECT_FALSE(platform::IsChecked(w, kMidiInternalClockId));
    EXPECT_TRUE(Text(kMidiSyncLabelId) == u"SYNC: JACK TRANSPORT Waiting for transport...");
    EXPECT_TRUE(machine.midi.midiOut.clockOut);
    EXPECT_FALSE(machine.midi.midiOut.notesOut);
    // Closed by the test that opened it, so the output does not stay open into the fixture's
    // teardown.
    machine.sound.audioEngine.CloseOutput();
}

TEST_F(MidiWindowTest, TheInstrumentOutputsBoxMakesAndTakesTheOutputsPortsAndShowsTheChoice) {
    headless::SetHeadlessAudioSharesTransport(true);
    // The pretend output can make one mono port for each instrument, which is what the box asks
    // for.
    headless::SetHeadlessAudioMonoOutputs(true);
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    const platform::WindowHandle w = Open();
    EXPECT_FALSE(platform::IsChecked(w, kMidiInstrumentOutputsId));
    ASSERT_TRUE(headless::ClickControl(w, kMidiInstrumentOutputsId));
    Pump();
    // Ticking the box makes the ports at once on the open output, one for each instrument.
    EXPECT_EQ(headless::HeadlessAudioMonoOutputNames().size(), static_cast<std::size_t>(kInstrumentCount));

    // Shown again as chosen, however the choice was made meanwhile.
    headless::PressCloseBox(w);
    // Changed on the engine while the window is hidden, so the box can only be right if showing
    // the window reads the engine's choice.
    machine.sound.audioEngine.SetInstrumentOutputs(false);
    EXPECT_EQ(Open(), w);
    EXPECT_FALSE(platform::IsChecked(w, kMidiInstrumentOutputsId));
    // The same in the other direction, so that a box which always comes up unticked does not pass.
    machine.sound.audioEngine.SetInstrumentOutputs(true);
    headless::PressCloseBox(w);
    EXPECT_EQ(Open(), w);
    EXPECT_TRUE(platform::IsChecked(w, kMidiInstrumentOutputsId));
    ASSERT_TRUE(headless::ClickControl(w, kMidiInstrumentOutputsId));
    Pump();
    // Unticking takes all the ports away, and the engine also forgets the wish, so a later output
    // would not make them again.
    EXPECT_TRUE(headless::HeadlessAudioMonoOutputNames().empty());
    EXPECT_FALSE(machine.sound.audioEngine.WantsInstrumentOutputs());
    machine.sound.audioEngine.CloseOutput();
    // The abilities set above belong to the pretend audio and not to this fixture, so they are put
    // back by hand.
    headless::ResetHeadlessAudio();
}

TEST_F(MidiWindowTest, TheMidiOutListOffersTheServersInputsAndADoubleClickConnectsAndKeepsOne) {
    // Without our JACK output the system's MIDI output ports are offered; a double click opens one.
    headless::ResetHeadlessMidiOutput();
    headless::SetHeadlessMidiOutputPorts({"ALSA: synth 20:0", "ALSA: thru 14:0"});
    platform::WindowHandle w = Open();
    EXPECT_TRUE(platform::IsControlEnabled(w, kMidiOutDestinationListId));
    EXPECT_EQ(platform::ListItemTexts(w, kMidiOutDestinationListId),
              (std::vector<std::u16string>{u"ALSA: synth 20:0", u"ALSA: thru 14:0"}));
    // The port is open right after the double click: this list acts directly and needs no Pump,
    // unlike the input list above.
    ASSERT_TRUE(headless::DoubleClickListItem(w, kMidiOutDestinationListId, 0));
    EXPECT_TRUE(machine.midi.midiSender.IsOpen());
    EXPECT_EQ(machine.midi.midiSender.PortName(), "ALSA: synth 20:0");
    EXPECT_TRUE(Text(kMidiOutPortLabelId) == std::u16string(kMidiOutSentToText) + u"ALSA: synth 20:0");
    EXPECT_EQ(platform::SelectedListItem(w, kMidiOutDestinationListId), 0);
    // Gone, the line says so and the list no longer offers it; back, the line shows it again.
    headless::VanishHeadlessMidiOutput("ALSA: synth 20:0");
    // Nothing notices a lost port by itself here. WatchMidiOut compares the chosen port with those
    // present, and the test calls it by hand after each change.
    WatchMidiOut(machine.midi);
    EXPECT_TRUE(Text(kMidiOutPortLabelId) == std::u16string(kMidiOutGoneText) + u"ALSA: synth 20:0");
    EXPECT_EQ(platform::ListItemTexts(w, kMidiOutDestinationListId), (std::vector<std::u16string>{u"ALSA: thru 14:0"}));
    headless::ReturnHeadlessMidiOutput("ALSA: synth 20:0");
    // The choice outlived the port, so finding the name again is enough to resume sending without
    // another double click.
    WatchMidiOut(machine.midi);
    EXPECT_TRUE(Text(kMidiOutPortLabelId) == std::u16string(kMidiOutSentToText) + u"ALSA: synth 20:0");
    // Closed before the JACK part, so a sender found open there could not be left over from this
    // one.
    machine.midi.midiSender.Close();
    w = nullptr;

    headless::SetHeadlessAudioSharesTransport(true);
    headless::SetHeadlessAudioMidiOut(true);
    headless::SetHeadlessAudioMidiDestinations({"synth:in", "probe:midi_in"});
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    // Opened again to have the list filled from the JACK output's destinations, which take the
    // place of the system's ports.
    w = Open();
    EXPECT_TRUE(platform::IsControlEnabled(w, kMidiOutDestinationListId));
    EXPECT_EQ(platform::ListItemTexts(w, kMidiOutDestinationListId),
              (std::vector<std::u16string>{u"synth:in", u"probe:midi_in"}));
    // None of these was chosen before, and the system port chosen earlier is not among them, so
    // nothing is selected.
    EXPECT_EQ(platform::SelectedListItem(w, kMidiOutDestinationListId), -1);

    ASSERT_TRUE(headless::DoubleClickListItem(w, kMidiOutDestinationListId, 1));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "probe:midi_in");
    // The choice is kept by name as well as connected, which is what lets RESCAN and the next
    // start find it again.
    EXPECT_TRUE(machine.midi.midiOut.destination == u"probe:midi_in");
    EXPECT_FALSE(machine.midi.midiSender.IsOpen()) << "the JACK port carries it now";

    // RESCAN shows a port that came since, and keeps the choice selected where it moved to.
    headless::SetHeadlessAudioMidiDestinations({"new:in", "synth:in", "probe:midi_in"});
    ASSERT_TRUE(headless::ClickControl(w, kMidiRescanId));
    EXPECT_EQ(platform::ListItemTexts(w, kMidiOutDestinationListId).size(), 3u);
    // The chosen port moved from position 1 to 2 when another came in before it; keeping the old
    // position would select synth:in.
    EXPECT_EQ(platform::SelectedListItem(w, kMidiOutDestinationListId), 2);

    // The next start finds it in the settings file and connects it again.
    machine.sound.audioEngine.CloseOutput();
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    // A newly opened output starts without a connection, so the one found below was made by
    // RestoreMidiOut.
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "");
    RestoreMidiOut(machine.midi);
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "probe:midi_in");
    machine.sound.audioEngine.CloseOutput();
    headless::ResetHeadlessAudio();
}

TEST_F(MidiWindowTest, CloseAndTheCloseBoxOnlyHideItAndItsLinesStay) {
    platform::WindowHandle w = Open();
    // A status that differs from the one set while hidden, so the text read at the end must be the
    // later one.
    SetMidiStatus(machine.midi, u"Saved MIDI device not connected: Gone");
    // Both ways of closing go through the same checks, first the CLOSE button and then the frame's
    // own close box.
    for (const bool closeBox : {false, true}) {
        if (closeBox) {
            headless::PressCloseBox(w);
        } else {
            headless::ClickControl(w, kMidiCloseId);
        }
        EXPECT_FALSE(platform::ToolWindowVisible(w));
        // Hidden but not destroyed: the handle stays good, and opening again must return the same
        // one.
        EXPECT_FALSE(headless::WasDestroyed(w));
        // The status changes while the window is hidden, and showing it again must neither miss
        // that change nor reset the line.
        SetMidiStatus(machine.midi, u"kept while hidden");
        EXPECT_EQ(Open(), w);
        EXPECT_TRUE(platform::ToolWindowVisible(w));
        EXPECT_TRUE(Text(kMidiStatusLabelId) == u"kept while hidden");
    }
}

}  // namespace
}  // namespace quillmark::testing

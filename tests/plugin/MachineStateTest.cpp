// The machine's state text: everything round-trips exactly through a host's save and
// restore, and a text cut short, from a newer version or broken restores what is valid.

#include <gtest/gtest.h>
#include <lv2/state/state.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "audio/EffectsWindow.h"
#include "plugin/MachineState.h"
#include "sequencer/PanelState.h"
#include "tests/plugin/Lv2TestHost.h"

namespace quillmark::plugin {
namespace {

// A machine unlike the start state in every part the text holds.
void Dress(PluginMachine& machine) {
    // Keys on the first and last line and switches at both a low and the highest number, so that a
    // text which loses an end of a range shows up as a difference.
    SetStepKey(machine, 0, 3, true);
    SetStepKey(machine, 5, 0, true);
    SetStepKey(machine, 5, 9, true);
    SetInstrumentSwitch(machine, 11, true);
    SetInstrumentSwitch(machine, 2, true);
    ControlValues controls = DefaultControls();
    controls[kMasterVolume] = 0.8125f;
    // Values such as 0.333333343 need nine significant digits to come back as the same float. A
    // text that prints fewer fails the exact comparisons in the tests below.
    controls[kLineVolume1 + 5] = 0.333333343f;
    controls[kEffectOn] = 1.0f;
    controls[kEffectPreset] = 2.0f;
    controls[kEffectReturn] = 0.123456791f;
    controls[kSend1 + 11] = 0.7f;
    controls[kTempo] = 133.3f;
    ApplyControls(machine, controls);
    // Set on the engine directly, as the room size is not among the control values applied above.
    machine.sound.audioEngine.SetRoomSize(0.777777791f);
    // First, middle and last slot of the bank. The grid mark moves with the slot, at row slot % 6
    // and column slot: slot 9 gets row 3, column 9. Cards that change places would therefore not
    // compare equal.
    for (std::size_t slot : {0u, 4u, 9u}) {
        PunchCard& card = machine.cardBank.slots[slot];
        card.present = true;
        card.title = u"GROOVE " + std::u16string(1, static_cast<char16_t>(u'0' + slot));
        card.grid[slot % 6][slot] = true;
        card.settings.hasSettings = slot != 4;
        // A card without settings carries none (its file is the older, grid-only kind).
        if (card.settings.hasSettings) card.settings.effectSends[3] = 0.25f;
    }
    machine.cardBank.selectedCard = 4;
}

// Two separate machines, made anew for each test: one is dressed and saved, the other takes the
// text.
class MachineStateTest : public ::testing::Test {
protected:
    PluginMachine saved{48000};
    PluginMachine restored{48000};
};

TEST_F(MachineStateTest, RestoredMachineSavesTheSameTextAndHoldsTheSameParts) {
    Dress(saved);
    const std::string text = SaveMachineText(saved);
    RestoreMachineText(restored, text);
    // Equal texts alone would not show a part that the save leaves out, since it would be missing
    // from both. The comparisons of the machines' own fields after this cover that.
    EXPECT_EQ(SaveMachineText(restored), text);
    EXPECT_EQ(restored.sequencer.transport.livePattern, saved.sequencer.transport.livePattern);
    EXPECT_EQ(restored.sequencer.panel.toggleBits, saved.sequencer.panel.toggleBits);
    EXPECT_EQ(restored.sequencer.panel.sliderOffsets, saved.sequencer.panel.sliderOffsets);
    EXPECT_EQ(restored.sequencer.panel.tempoBpm, saved.sequencer.panel.tempoBpm);
    EXPECT_EQ(restored.sound.audioEngine.GetRoomSize(), 0.777777791f);
    EXPECT_EQ(restored.sound.audioEngine.GetReturn(), 0.123456791f);
    EXPECT_EQ(CurrentPreset(restored.sound.effectsWindow), 2);
    EXPECT_EQ(restored.cardBank.selectedCard, 4u);
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        EXPECT_EQ(restored.cardBank.slots[slot].present, saved.cardBank.slots[slot].present) << slot;
        EXPECT_EQ(restored.cardBank.slots[slot].grid, saved.cardBank.slots[slot].grid) << slot;
        EXPECT_EQ(restored.cardBank.slots[slot].settings, saved.cardBank.slots[slot].settings) << slot;
    }
    // The controls restored count as applied: the same port values change nothing.
    const ControlValues before = restored.applied;
    EXPECT_EQ(before[kEffectPreset], 2.0f);
    EXPECT_EQ(before[kEffectReturn], 0.123456791f);
}

TEST_F(MachineStateTest, EveryCutOfTheTextRestoresWholeSectionsOrStartStates) {
    Dress(saved);
    const std::string text = SaveMachineText(saved);
    // Steps of 7 bytes bring cuts into headers, sizes and bodies without trying each length. The
    // same machine is restored again and again, so what one cut left is there when the next
    // begins.
    for (std::size_t cut = 0; cut < text.size(); cut += 7) {
        SCOPED_TRACE(cut);
        RestoreMachineText(restored, std::string_view(text).substr(0, cut));
        for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
            const PunchCard& card = restored.cardBank.slots[slot];
            // A card may be missing after a cut, but one that is present must have its whole grid.
            EXPECT_TRUE(!card.present || card.grid == saved.cardBank.slots[slot].grid) << slot;
        }
        const auto& pattern = restored.sequencer.transport.livePattern;
        // Either the full pattern or an empty one; a pattern restored in part would match neither.
        EXPECT_TRUE(pattern == saved.sequencer.transport.livePattern || pattern == Pattern{});
        // Restoring what the cut machine saves gives that machine again.
        const std::string again = SaveMachineText(restored);
        // The dressed machine doubles as the second target here, which overwrites it. It is
        // dressed again at the end of the pass because the next cut compares with its cards and
        // pattern.
        PluginMachine& other = saved;
        RestoreMachineText(other, again);
        EXPECT_EQ(SaveMachineText(other), again);
        Dress(saved);
    }
}

TEST_F(MachineStateTest, NewerVersionsUnknownSectionsAndBrokenOnesAreSkipped) {
    Dress(saved);
    std::string text = SaveMachineText(saved);
    // The first line is the header text with the version number. After it come sections, each a
    // line with @, a name and a size in bytes, then that many bytes and a line end.
    const std::string header = std::string(kStateHeader) + "1\n";
    ASSERT_TRUE(text.starts_with(header));
    struct Case {
        const char* name;
        std::string text;
        bool patternKept;
        bool cardsKept;
    };
    const std::string body = text.substr(header.size());
    // The text before this point holds the pattern but no card, so a case can spoil the cards and
    // still expect the pattern.
    const std::size_t firstCard = body.find("@card1 ");
    // A size beyond the end hides all that follows, so the good sections after it are lost too.
    // With size 3 and the body abcd, the byte after the third is d and not a line end, so reading
    // stops there, with the earlier sections kept. A body of 4 bytes with size 4 is framed rightly
    // but is no card: it alone is skipped, and the real cards behind it are still read.
    const std::vector<Case> cases{
        {"newer version with a section of its own",
         std::string(kStateHeader) + "7\n@sparkle 5\nhello\n" + body, true, true},
        {"no header", body, false, false},
        {"a size past the end", header + "@live 999999\n" + body, false, false},
        {"a size without its line end", header + body.substr(0, firstCard) + "@card1 3\nabcd" , true, false},
        {"a broken card", header + body.substr(0, firstCard) + "@card1 4\nabcd\n" + body.substr(firstCard), true, true},
        {"an empty text", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one machine, and the first fills it. Those that expect no pattern
        // therefore also show that a restore puts back the start state and does not leave the old
        // contents.
        RestoreMachineText(restored, c.text);
        EXPECT_EQ(restored.sequencer.transport.livePattern == saved.sequencer.transport.livePattern, c.patternKept);
        EXPECT_EQ(restored.cardBank.slots[9].present, c.cardsKept);
        // The start state is expected in other parts as well: the dressed machine had switches on
        // and its effect on, and neither may remain.
        if (!c.patternKept) {
            EXPECT_EQ(restored.sequencer.transport.livePattern, Pattern{});
            EXPECT_EQ(restored.sequencer.panel.toggleBits, PanelState{}.toggleBits);
            EXPECT_FALSE(restored.sound.audioEngine.IsReverbEnabled());
        }
    }
}

// Two instances must render the same samples, one edited by events and one given its state by a
// restore. The working folder is an empty one for the while, so that a PunchCards folder made
// relative to it would be seen.
TEST(PluginState, SaveAndRestoreThroughTheHostRenderTheSameBytesAndLeaveThePunchCardsFolderAlone) {
    // The process number in the name keeps test processes running at the same time out of each
    // other's folder.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("plugin-state-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(home);
    {
        testing::Lv2World world;
        const auto configure = [](testing::PluginRun& run) {
            run.SetControl("effect", 1.0f);
            run.SetControl("send12", 0.6f);
            run.SetControl("line6", 0.5f);
            run.SetControl("tempo", 133.0f);
        };
        testing::PluginRun first(world, 48000.0);
        configure(first);
        // Edits reach the plugin as events, so a block has to run before the save can contain
        // them.
        first.Run(64, {testing::HostEvent::Switch(11, true), testing::HostEvent::Switch(0, true),
                       testing::HostEvent::StepKey(5, 0, true), testing::HostEvent::StepKey(5, 6, true),
                       testing::HostEvent::StepKey(0, 3, true)});
        LilvState* state = first.SaveState();
        ASSERT_NE(state, nullptr);
        testing::PluginRun second(world, 48000.0);
        configure(second);
        second.RestoreState(state);
        lilv_state_free(state);
        // Gives the second instance the 64 frames the first has already rendered. Both then hold
        // 64 + 201 * 512 = 102976 frames, and the vectors can be compared whole.
        second.Run(64, {});
        for (testing::PluginRun* run : {&first, &second}) {
            // Speed 1 at frame 0 sets the transport rolling. The tempo sent equals the one on the
            // control port.
            run->Run(512, {testing::HostEvent::Position(0, 0, 1.0, 133.0)});
            for (int i = 0; i < 200; ++i) run->Run(512, {});
        }
        // Rules out two silent outputs, which would also be equal.
        EXPECT_TRUE(std::any_of(first.left.begin(), first.left.end(), [](float v) { return v != 0.0f; }));
        EXPECT_TRUE(first.left == second.left);
        EXPECT_TRUE(first.right == second.right);
    }
    EXPECT_FALSE(std::filesystem::exists(home / "PunchCards"));
    // Leaves the folder before it is removed.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(home);
}

// One thread saves without pause while this one runs blocks, and at the end the pattern must hold
// what the edits add up to.
TEST(PluginState, SavesWhileRunRunsLoseNoEditOfTheUi) {
    testing::Lv2World world;
    testing::PluginRun run(world, 48000.0);
    run.Run(64, {});
    std::atomic<bool> running{true};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        while (running.load()) {
            LilvState* state = run.SaveState();
            lilv_state_free(state);
            ++saves;
        }
    });
    // A step key a block, every key punched and cleared pass by pass, until the saves have
    // had their chance many times over; the pattern is what the last pass left.
    std::array<int32_t, 6> expected{};
    for (int i = 0; saves.load() < 40 && i < 2000000; ++i) {
        const int key = i % 96;
        const bool on = (i / 96) % 2 == 0;
        run.Run(16, {testing::HostEvent::StepKey(key / 16, key % 16, on)});
        const int32_t bit = 1 << (key % 16);
        expected[static_cast<std::size_t>(key / 16)] = on ? expected[static_cast<std::size_t>(key / 16)] | bit
                                                          : expected[static_cast<std::size_t>(key / 16)] & ~bit;
    }
    running = false;
    saver.join();
    // Runs after the saver has been joined, so no save can be in the way of edits put off until
    // now.
    run.Run(16, {});  // the last deferred edits, if any
    EXPECT_GE(saves.load(), 40);
    EXPECT_EQ(run.toldLines, expected);
}

TEST(PluginHeldEdits, APatternSwitchTurnedOnWhileHeldStopsTheVoicesThoughItEndsOff) {
    // The pattern switch stops every voice when it is turned on; held edits that turn it on
    // and off again must leave the voices stopped as the two edits one by one would.
    struct Case {
        std::vector<bool> patternViews;  // held one after the other
        bool voicesStopped;
    };
    // The first case turns the switch on and off again while held, the second never turns it on,
    // and the third holds nothing.
    for (const Case& c : {Case{{true, false}, true}, Case{{false}, false}, Case{{}, false}}) {
        SCOPED_TRACE(c.patternViews.size());
        PluginMachine machine(48000);
        ApplyControls(machine, DefaultControls());
        // Starts a voice, and the 256 frames rendered next let it sound before any edit is set.
        PlayNote(machine, 36, 127);
        std::vector<float> left(4096), right(4096);
        const BlockOutputs out{left.data(), right.data(), {}};
        RenderFrames(machine, out, 0, 256);
        HeldEdits held;
        for (const bool on : c.patternViews) {
            PanelSettings settings;
            settings.patternView = on;
            // The machine's own switch is passed along with the new one, so that turning on can be
            // told from staying as it was. The edits reach the machine later, all at once, in
            // SetHeldEdits.
            HoldPanelSettings(held, settings, machine.sequencer.transport.patternView);
        }
        SetHeldEdits(machine, held);
        // The switch ends off in all three cases, so the sound is the one thing that can tell them
        // apart.
        EXPECT_FALSE(machine.sequencer.transport.patternView);
        RenderFrames(machine, out, 256, 4096 - 256);
        // Listens from frame 2048 on, which gives a stopped voice 2048 - 256 = 1792 frames to fall
        // silent.
        const bool silent = std::all_of(left.begin() + 2048, left.end(), [](float v) { return v == 0.0f; });
        EXPECT_EQ(silent, c.voicesStopped);
    }
}

// A host's save that takes its time, as one whose store writes a file or whose thread a busy
// machine puts aside: its store waits until the test lets it go.
struct SlowStore {
    // The saving thread raises the first flag when it is inside the store, and the test raises the
    // second to let it out.
    std::atomic<bool> storing{false};
    std::atomic<bool> release{false};
    static LV2_State_Status Store(LV2_State_Handle handle, uint32_t, const void*, size_t, uint32_t, uint32_t) {
        auto& self = *static_cast<SlowStore*>(handle);
        // Must come before the wait: the test does not release the store until it has seen this
        // flag. The release stays up, so values stored after the first pass straight through.
        self.storing = true;
        while (!self.release.load()) std::this_thread::yield();
        return LV2_STATE_SUCCESS;
    }
};

TEST(PluginState, ASaveThatHoldsTheMachineLongLosesNoEditOfTheUi) {
    testing::Lv2World world;
    testing::PluginRun run(world, 48000.0);
    run.Run(64, {});
    // The plugin's state interface is called directly and not through lilv, because lilv's save
    // would bring its own store function in place of the waiting one.
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(run.Instance(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    SlowStore store;
    std::thread saver([&] {
        state->save(lilv_instance_get_handle(run.Instance()), SlowStore::Store, &store, LV2_STATE_IS_POD, nullptr);
    });
    while (!store.storing.load()) std::this_thread::yield();
    // While the save lasts, far more edits than a list of them in a fixed room would hold:
    // every step key punched and cleared pass by pass, the switches likewise, two lengths
    // and a card; each is what the last edit of it set.
    const std::array<int32_t, 6> before = run.toldLines;
    std::array<int32_t, 6> lines{};
    int32_t switches = 0;
    testing::HostEvent card;
    card.kind = testing::HostEvent::Kind::card;
    card.values[0] = 2;
    card.text = "not read until the bank is";
    for (int i = 0; i < 3000; ++i) {
        const int key = i % 96;
        const bool on = (i / 96) % 2 == 0;
        std::vector<testing::HostEvent> events{testing::HostEvent::StepKey(key / 16, key % 16, on)};
        auto& line = lines[static_cast<std::size_t>(key / 16)];
        line = on ? line | 1 << (key % 16) : line & ~(1 << (key % 16));
        // Every fifth block also turns a switch, so a pass over the twelve takes 60 blocks. At i =
        // 65 that is instrument 1, turned off.
        if (i % 5 == 0) {
            const int instrument = (i / 5) % 12;
            const bool switchOn = (i / 60) % 2 == 0;
            events.push_back(testing::HostEvent::Switch(instrument, switchOn));
            switches = switchOn ? switches | 1 << instrument : switches & ~(1 << instrument);
        }
        if (i == 1000 || i == 2000) {
            testing::HostEvent settings;
            settings.kind = testing::HostEvent::Kind::settings;
            // Two lengths for the same setting: the later one, 9, must win.
            settings.values[0] = i == 1000 ? 12 : 9;
            settings.reverb = {0.42f, 0.58f, 0.92f, 5.0f};
            events.push_back(settings);
        }
        if (i == 1500) events.push_back(card);
        run.Run(16, events);
    }
    // Shows that the save really kept the edits waiting. If they had been set as they came, the
    // test would pass without trying what it is for.
    EXPECT_EQ(run.toldLines, before) << "an edit was set while the save had the machine";
    // The release has to come before the join, which would otherwise wait forever on a store that
    // cannot return.
    store.release = true;
    saver.join();
    testing::HostEvent wanted;
    // Asks the plugin to tell its panel, so that the checks below read the values after the held
    // edits and not an earlier message.
    wanted.kind = testing::HostEvent::Kind::panelWanted;
    run.Run(16, {wanted});
    EXPECT_EQ(run.toldLines, lines);
    EXPECT_EQ(run.toldSwitches, switches);
    EXPECT_EQ(run.toldLength, 9);
    EXPECT_EQ(run.toldCards[2], card.text);
}

}  // namespace
}  // namespace quillmark::plugin

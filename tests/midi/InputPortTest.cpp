// The MIDI input: listing, opening and closing with their notifications, and the hand-off
// of each short message from the MIDI thread to the main window.

#include <chrono>
#include <thread>

#include "midi/MidiInputChoice.h"
#include "midi/ShortMessage.h"
#include "platform/headless/HeadlessAudio.h"
#include "sequencer/AppMessages.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

using InputPort = MidiTest;
using ShortMessages = ::testing::Test;

// The ids skip 1, so an id and a list position are different things here: the entry at index 1 has
// id 2. A test that mixed the two up would open or expect the wrong port.
const std::vector<platform::MidiInputInfo> kPorts = {
    {0, "ALSA: Midi Through Port-0"}, {2, "JACK: midi_clock:mclk_out"}, {3, "JACK: a2j:Keystation [20] (capture)"}};

// The two parameters of one posted message. For a connection notice lParam is 0 for closed and 1
// for opened; for a short message wParam is the packed message and lParam its encoded arrival
// time. The defaulted comparison lets whole vectors be checked at once, so order and number count
// too.
struct Posted {
    uintptr_t wParam;
    intptr_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// Messages of other kinds are taken along and dropped. The tests below count on a call returning
// just what was posted since the one before, so an extra call in the middle of a test changes what
// the next one sees.
std::vector<Posted> TakeMidiMessages() {
    std::vector<Posted> taken;
    for (const headless::PostedMessage& m : headless::TakePostedMessages()) {
        if (m.message == WM_APP_MIDI) taken.push_back({m.wParam, m.lParam});
    }
    return taken;
}

TEST_F(ShortMessages, OnlyACompleteShortMessageIsPacked) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::optional<uint32_t> packed;
    };
    // The status goes in the low byte, the first data byte above it and the second above that: 60
    // is 0x3C and 100 is 0x64, so {0x90, 60, 100} gives 0x643C90. A message with fewer data bytes
    // leaves the upper bytes zero, as {0xC2, 5} gives 0x0005C2.
    const Case cases[] = {
        {{0x90, 60, 100}, 0x643C90},
        {{0xB3, 7, 0}, 0x0007B3},
        {{0xE0, 0x7F, 0x7F}, 0x7F7FE0},
        {{0xC2, 5}, 0x0005C2},
        {{0xF8}, 0xF8},
        {{0xFA}, 0xFA},
        {{0xFB}, 0xFB},
        {{0xFC}, 0xFC},
        {{0xF2, 1, 2}, 0x0201F2},
        {{}, std::nullopt},
        {{0x90}, std::nullopt},               // status alone
        {{0x90, 60}, std::nullopt},           // cut short
        {{60, 100}, std::nullopt},            // data without status
        {{0x90, 60, 0x80}, std::nullopt},     // a data byte of 0x80 or more
        {{0x90, 0xF8, 1}, std::nullopt},
        {{0x90, 60, 100, 1}, std::nullopt},   // bytes left over
        {{0xF8, 0}, std::nullopt},
        {{0xF0, 0x7E, 0x7F, 0xF7}, std::nullopt},  // system exclusive
        {{0xF7}, std::nullopt},
        {{0xF4}, std::nullopt},
        {{0xF5}, std::nullopt},
        {{0xF9}, std::nullopt},
        {{0xFD}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackShortMessage(c.bytes), c.packed) << ::testing::PrintToString(c.bytes);
    }
}

TEST_F(InputPort, ListsEveryPortWithItsSystemInTheName) {
    EXPECT_TRUE(EnumerateMidiInputs(midi()).empty());
    headless::SetHeadlessMidiPorts(kPorts);
    const std::vector<MidiDeviceInfo> devices = EnumerateMidiInputs(midi());
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[1].id, 2u) << "ids keep their gaps";
    EXPECT_EQ(devices[1].name, u"JACK: midi_clock:mclk_out");
}

TEST_F(InputPort, TheMachinesOwnMidiOutIsNotOfferedAsAnInput) {
    // Chosen, it would loop the clock and notes the machine sends back into it.
    std::vector<platform::MidiInputInfo> ports = kPorts;
    ports.push_back({4, headless::kHeadlessOwnMidiOutPort});
    headless::SetHeadlessMidiPorts(ports);
    // Lists afresh on every call, so the same set of ports can be compared before and after the
    // output opens.
    const auto names = [this] {
        std::vector<std::u16string> listed;
        for (const MidiDeviceInfo& device : EnumerateMidiInputs(midi())) listed.push_back(device.name);
        return listed;
    };
    EXPECT_EQ(names().size(), 4u) << "without an output of its own every port is offered";
    // The fourth port is left out once an output with a MIDI out of its own is open; the name
    // alone was not enough to hide it in the check above.
    headless::SetHeadlessAudioMidiOut(true);
    ASSERT_TRUE(midi().sequencer.sound.audioEngine.OpenOutput());
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"ALSA: Midi Through Port-0", u"JACK: midi_clock:mclk_out",
                                                    u"JACK: a2j:Keystation [20] (capture)"}));
    // Leaving the port out of the list does not stop a caller that already holds id 4, so the open
    // has to refuse it as well.
    EXPECT_FALSE(OpenMidiInput(midi(), 4u)) << "nor opened by its id";
    midi().sequencer.sound.audioEngine.CloseOutput();
    headless::ResetHeadlessAudio();
}

// A second machine on the server (its client "Percussomatic-01") leaves out its own MIDI out,
// and offers the first one's, which it may follow.
TEST_F(InputPort, ASecondMachineLeavesOutItsOwnMidiOutAndOffersTheFirstOnes) {
    headless::SetHeadlessMidiPorts({{1, "JACK: Percussomatic:midi_out"}, {2, "JACK: Percussomatic-01:midi_out"}});
    headless::SetHeadlessAudioMidiOut(true);
    // Stands for the other machine: opened straight through the platform, with a callback that
    // does nothing. It has to come before the engine's output, because the first client gets the
    // plain name and the engine's, being second, the one ending in -01.
    const platform::AudioOutputHandle first =
        platform::OpenAudioOutput({}, [](void*, const platform::AudioPeriod&) {}, nullptr).device;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(midi().sequencer.sound.audioEngine.OpenOutput());
    const std::vector<MidiDeviceInfo> devices = EnumerateMidiInputs(midi());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, u"JACK: Percussomatic:midi_out");
    midi().sequencer.sound.audioEngine.CloseOutput();
    // The engine knows nothing of this handle, so the test closes it itself.
    platform::CloseAudioOutput(first);
    headless::ResetHeadlessAudio();
}

TEST_F(InputPort, OpeningClosesFirstSoTheOwnerHearsClosedThenOpened) {
    headless::SetHeadlessMidiPorts(kPorts);
    // The notices go to this window, so it is set before the first open.
    midi().midiPort.ownerWindow = window_;
    ASSERT_TRUE(OpenMidiInput(midi(), 2));
    EXPECT_EQ(midi().midiPort.deviceId, 2);
    EXPECT_EQ(midi().midiPort.deviceName, u"JACK: midi_clock:mclk_out");
    EXPECT_EQ(headless::OpenHeadlessMidiPort(), 2u);
    // Opening the port that is already open is not skipped: it is closed and opened again, which
    // gives the second pair of notices below. The first open posts a closed notice too, though
    // nothing was open before it.
    ASSERT_TRUE(OpenMidiInput(midi(), 2));
    EXPECT_EQ(TakeMidiMessages(), (std::vector<Posted>{{kMidiConnectionChanged, 0},
                                                        {kMidiConnectionChanged, 1},
                                                        {kMidiConnectionChanged, 0},
                                                        {kMidiConnectionChanged, 1}}));
    CloseMidiInput(midi());
    // No port is marked by -1 and not by 0, since 0 is a valid id in the list above.
    EXPECT_EQ(midi().midiPort.deviceId, -1);
    EXPECT_TRUE(midi().midiPort.deviceName.empty());
    EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
    EXPECT_EQ(TakeMidiMessages(), (std::vector<Posted>{{kMidiConnectionChanged, 0}}));
}

TEST_F(InputPort, AFailedOpenLeavesThePortClosedEvenWhenAnotherWasOpen) {
    headless::SetHeadlessMidiPorts(kPorts);
    headless::FailHeadlessMidiOpen(3);
    midi().midiPort.ownerWindow = window_;
    ASSERT_TRUE(OpenMidiInput(midi(), 0));
    // Id 3 is listed but made to fail, id 7 is not listed at all. Port 0 is open when the first is
    // tried and nothing is when the second is; in both cases the old port must not be kept or
    // reopened.
    for (uint32_t id : {3u, 7u}) {
        EXPECT_FALSE(OpenMidiInput(midi(), id)) << id;
        EXPECT_EQ(midi().midiPort.deviceId, -1);
        EXPECT_FALSE(midi().midiPort.open);
        EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
    }
    // Looks at the last message alone: whatever came before it, the owner must be left with a
    // closed notice.
    EXPECT_EQ(TakeMidiMessages().back(), (Posted{kMidiConnectionChanged, 0}));
}

TEST_F(InputPort, EveryShortMessageReachesTheWindowWholeAndInOrderAndNothingElseDoes) {
    headless::SetHeadlessMidiPorts(kPorts);
    midi().midiPort.ownerWindow = window_;
    ASSERT_TRUE(OpenMidiInput(midi(), 2));
    // Drops the notices of the open, so that the messages taken below are those fed by the thread.
    TakeMidiMessages();
    // From another thread, as the driver delivers.
    const auto before = std::chrono::steady_clock::now();
    // Of the seven feeds three are complete short messages: the note, the clock and the last
    // controller. The system exclusive, the lone status, 0xF4 and the controller with a data byte
    // of 0x90 are dropped without disturbing the order of the rest.
    std::thread driver([] {
        headless::FeedHeadlessMidi({0x90, 60, 100});
        headless::FeedHeadlessMidi({0xF0, 0x43, 0x12, 0x00, 0xF7});
        headless::FeedHeadlessMidi({0xF8});
        headless::FeedHeadlessMidi({0x90});
        headless::FeedHeadlessMidi({0xF4});
        headless::FeedHeadlessMidi({0xB0, 7, 0x90});
        headless::FeedHeadlessMidi({0xB1, 7, 64});
    });
    // Joined before the second time is taken and the messages are read, so all stamps must lie
    // between the two times and none can still be on its way.
    driver.join();
    const auto after = std::chrono::steady_clock::now();
    const std::vector<Posted> taken = TakeMidiMessages();
    std::vector<uintptr_t> messages;
    for (const Posted& p : taken) messages.push_back(p.wParam);
    EXPECT_EQ(messages, (std::vector<uintptr_t>{0x643C90, 0xF8, 0x4007B1}));
    // Each carries the time it arrived on the MIDI thread, in arrival order.
    std::optional<MessageTime> previous;
    for (const Posted& p : taken) {
        const std::optional<MessageTime> arrived = DecodeMessageTime(static_cast<uintptr_t>(p.lParam));
        ASSERT_TRUE(arrived);
        EXPECT_GE(*arrived, before);
        EXPECT_LE(*arrived, after);
        // The first message has nothing to be compared with. Equal times are allowed, as two
        // messages may arrive within one tick of the clock.
        if (previous) {
            EXPECT_GE(*arrived, *previous);
        }
        previous = arrived;
    }
    CloseMidiInput(midi());
    EXPECT_FALSE(headless::FeedHeadlessMidi({0xF8})) << "nothing is delivered after the close";
}

TEST_F(InputPort, APortNamedInTheEnvironmentIsFoundByItsNameOrAPartOfIt) {
    const std::vector<MidiDeviceInfo> devices = {
        {0, u"ALSA: Midi Through Port-0"}, {2, u"JACK: midi_clock:mclk_out"}, {5, u"JACK: midi_clock:mclk_out 2"}};
    struct Case {
        std::u16string wanted;
        std::optional<uint32_t> id;
    };
    // "midi_clock" is part of two names and the first in the list wins, id 2. The full name ending
    // in " 2" gives id 5, while the shorter name, which is also the start of that one, still gives
    // 2. Case is ignored. An empty text finds nothing, although it could be called a part of every
    // name.
    const Case cases[] = {
        {u"JACK: midi_clock:mclk_out 2", 5}, {u"jack: MIDI_CLOCK:mclk_out", 2}, {u"midi_clock", 2},
        {u"through", 0},                     {u"nothing like it", std::nullopt}, {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMidiInput(devices, c.wanted), c.id) << std::string(c.wanted.begin(), c.wanted.end());
    }
}

TEST_F(InputPort, TheChoiceFromTheEnvironmentOpensThePortAndPostsTheModes) {
    headless::SetHeadlessMidiPorts(kPorts);
    midi().midiPort.ownerWindow = window_;
    // The three texts are the port, the clock source and learn. "midi" and "1" become posted
    // notifications, which the window handles later, and they stand in the queue ahead of the
    // notices from opening the port.
    ApplyMidiChoice(midi(), window_, "mclk_out", "midi", "1");
    EXPECT_EQ(midi().midiPort.deviceId, 2);
    EXPECT_EQ(TakeMidiMessages(), (std::vector<Posted>{{kMidiSelectMidiClock, 0},
                                                        {kMidiLearnPressed, 0},
                                                        {kMidiConnectionChanged, 0},
                                                        {kMidiConnectionChanged, 1}}));
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(InputPort, APortThatCannotBeHadIsToldInABoxAndTheStatusLine) {
    headless::SetHeadlessMidiPorts(kPorts);
    headless::FailHeadlessMidiOpen(0);
    struct Case {
        std::string input;
        std::u16string text;
    };
    // The first name matches no port; the second finds id 0, whose open is made to fail, and the
    // text repeats what was asked for, not the port's full name. In the third, 0xC3 starts a
    // two-byte UTF-8 character but 0x28 cannot continue it. The 300 letters are well formed and
    // still not shown.
    const Case cases[] = {
        {"Keyboard that is not here", u"MIDI input not available: Keyboard that is not here"},
        {"Midi Through", u"MIDI input not available: Midi Through"},
        {std::string("\xC3\x28"), u"MIDI input not available: (not a port name)"},
        {std::string(300, 'a'), u"MIDI input not available: (not a port name)"},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so that exactly one box is expected each time.
        headless::ResetMessageBoxes();
        ApplyMidiChoice(midi(), window_, c.input, std::nullopt, std::nullopt);
        ASSERT_EQ(headless::ShownMessageBoxes().size(), 1u) << c.input;
        EXPECT_EQ(headless::ShownMessageBoxes()[0].text, c.text);
        EXPECT_EQ(headless::ShownMessageBoxes()[0].owner, window_);
        EXPECT_EQ(midi().midiPort.statusText, c.text);
        EXPECT_FALSE(midi().midiPort.open);
    }
    headless::ResetMessageBoxes();
    // A missing port name and an empty one are both taken as no wish, unlike a name that cannot be
    // found.
    ApplyMidiChoice(midi(), window_, std::nullopt, "internal", "0");
    ApplyMidiChoice(midi(), window_, "", std::nullopt, std::nullopt);
    EXPECT_TRUE(headless::ShownMessageBoxes().empty()) << "no port named, nothing to tell";
}

}  // namespace
}  // namespace quillmark::midi_test

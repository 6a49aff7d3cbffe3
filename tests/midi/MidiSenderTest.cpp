// MIDI out through a port of the system's MIDI (the headless twin) where the sound output
// carries none: each message leaves at the time its frame sounds, in the order the timeline
// made them; a port that goes away stops the sending and is said, notes left sounding end
// where the port still takes them, and a port connected again gets All Notes Off first. The
// same for a JACK destination that goes and comes back.
// Sections: on time · gone and back.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "midi/MidiOut.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMidiOutput.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/Playhead.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kSynth[] = "ALSA: synth 20:0";
constexpr char kThru[] = "ALSA: thru 14:0";
const Bytes kAllNotesOff{0xB9, 123, 0};

class MidiSender : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        headless::ResetHeadlessAudio();
        headless::ResetHeadlessMidiOutput();
        headless::SetHeadlessMidiOutputPorts({kSynth, kThru});
        headless::TakePostedMessages();
        midi().midiPort.ownerWindow = window_;
        // One line on every fourth step, clock and notes out.
        for (int step = 0; step < 16; step += 4) Punch(0, step);
        SetFader(0, 650);
        panel.toggleBits.set(static_cast<std::size_t>(LineControls(0).switchA));
        PublishStepScore(sequencer);
        SetClockOut(midi(), true);
        SetNotesOut(midi(), true);
    }
    void TearDown() override {
        midi().midiSender.Close();
        sound.audioEngine.CloseOutput();
        midi().midiPort.ownerWindow = nullptr;
        headless::ResetHeadlessAudio();
        headless::ResetHeadlessMidiOutput();
        headless::TakePostedMessages();
        MidiTest::TearDown();
    }

    void OpenOutput(bool carriesMidiOut, steady_clock::time_point start) {
        headless::SetHeadlessAudioMidiOut(carriesMidiOut);
        headless::SetHeadlessAudioStartTime(start);
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
    }
    // A run of `periods` periods from the first frame of the first, then its stop.
    void PlayRun(uint32_t periods, uint32_t frames = 512) {
        StartPlaying(sequencer, window_);
        for (uint32_t i = 0; i < periods; ++i) ASSERT_FALSE(headless::PullHeadlessAudio(frames).empty());
        StopPlaying(sequencer, window_);
        ASSERT_FALSE(headless::PullHeadlessAudio(frames).empty());
    }
    static std::vector<headless::SentOutMessage> Sent(std::size_t count) {
        EXPECT_TRUE(headless::WaitForHeadlessMidiOutput(count, milliseconds(3000))) << count;
        return headless::TakeHeadlessMidiOutput();
    }
    // What the sending thread posted, handled as the main window handles it.
    void HandlePosted() {
        for (const headless::PostedMessage& m : headless::TakePostedMessages()) {
            if (m.message == WM_APP_MIDI && IsMidiNotification(m.wParam)) {
                HandleMidiNotification(midi(), window_, m.wParam, m.lParam);
            }
        }
    }
};

// --- on time ---

TEST_F(MidiSender, EveryMessageLeavesInOrderAtTheTimeItsFrameSoundsOnAJackPort) {
    // The same run through a device whose client carries MIDI out gives each message's frame.
    OpenOutput(true, steady_clock::now());
    PlayRun(200);
    const std::vector<headless::SentMidiMessage> onFrames = headless::TakeHeadlessAudioMidiOut();
    sound.audioEngine.CloseOutput();
    ASSERT_GT(onFrames.size(), 100u);

    // Started long ago: every message is due already and leaves at once, stamped with its time.
    const steady_clock::time_point start = steady_clock::now() - std::chrono::seconds(30);
    OpenOutput(false, start);
    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"ALSA: synth 20:0"));
    PlayRun(200);
    const std::vector<headless::SentOutMessage> sent = Sent(onFrames.size());
    ASSERT_EQ(sent.size(), onFrames.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].bytes, onFrames[i].bytes);
        EXPECT_EQ(sent[i].port, kSynth);
        const auto expected = start + std::chrono::nanoseconds(onFrames[i].frame * 1'000'000'000 / 48000);
        EXPECT_LE(std::chrono::abs(sent[i].due - expected), std::chrono::nanoseconds(1));
    }
}

TEST_F(MidiSender, AMessageDueLaterWaitsForItsTime) {
    // Periods rendered well ahead of the time they sound: the thread holds each message back.
    const steady_clock::time_point start = steady_clock::now() + milliseconds(100);
    OpenOutput(false, start);
    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"ALSA: synth 20:0"));
    PlayRun(40);  // 0.43 s: 21 clocks, a note and its off, Start, its position and Stop
    const std::vector<headless::SentOutMessage> sent = Sent(26);
    ASSERT_GE(sent.size(), 26u);
    std::vector<steady_clock::duration> late;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(sent[i].sentAt, sent[i].due) << "never early";
        if (i > 0) {
            EXPECT_GE(sent[i].due, sent[i - 1].due) << "in order";
        }
        late.push_back(sent[i].sentAt - sent[i].due);
    }
    // How late they leave depends on the machine's load, so it is reported, not held to a bound.
    std::sort(late.begin(), late.end());
    RecordProperty("lateness_p90_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(late[late.size() * 9 / 10]).count()));
}

// --- gone and back ---

TEST_F(MidiSender, APortThatGoesAwayStopsTheSendingIsSaidAndGetsAllNotesOffWhenBack) {
    // Found by a send it refuses, or by the watch while nothing is sent.
    for (const bool bySend : {true, false}) {
        SCOPED_TRACE(bySend);
        headless::SetHeadlessMidiOutputPorts({kSynth, kThru});
        OpenOutput(false, steady_clock::now() - std::chrono::seconds(30));
        ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"ALSA: synth 20:0"));
        StartPlaying(sequencer, window_);
        for (int i = 0; i < 20; ++i) headless::PullHeadlessAudio(512);
        ASSERT_FALSE(Sent(10).empty());

        headless::VanishHeadlessMidiOutput(kSynth);
        if (bySend) {
            for (int i = 0; i < 20; ++i) headless::PullHeadlessAudio(512);
            ASSERT_TRUE(headless::WaitForPostedMessages(1, milliseconds(3000)));
            HandlePosted();
        } else {
            WatchMidiOut(midi());
        }
        EXPECT_EQ(midi().midiPort.statusText, std::u16string(kMidiOutGoneText) + u"ALSA: synth 20:0");
        EXPECT_EQ(MidiOutLine(midi()), std::u16string(kMidiOutGoneText) + u"ALSA: synth 20:0");
        EXPECT_FALSE(midi().midiSender.IsOpen());
        for (int i = 0; i < 20; ++i) headless::PullHeadlessAudio(512);
        headless::TakeHeadlessMidiOutput();
        EXPECT_FALSE(headless::WaitForHeadlessMidiOutput(1, milliseconds(50))) << "nothing more is sent";
        WatchMidiOut(midi());
        EXPECT_FALSE(midi().midiSender.IsOpen()) << "not back yet";

        headless::ReturnHeadlessMidiOutput(kSynth);
        WatchMidiOut(midi());
        EXPECT_TRUE(midi().midiSender.IsOpen());
        EXPECT_EQ(midi().midiPort.statusText, std::u16string(kMidiOutBackText) + u"ALSA: synth 20:0");
        for (int i = 0; i < 20; ++i) headless::PullHeadlessAudio(512);
        const std::vector<headless::SentOutMessage> back = Sent(5);
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(back[0].bytes, kAllNotesOff) << "first of all";
        EXPECT_EQ(std::count_if(back.begin(), back.end(), [](const auto& m) { return m.bytes == kAllNotesOff; }), 1);

        StopPlaying(sequencer, window_);
        headless::PullHeadlessAudio(512);
        midi().midiSender.Close();
        sound.audioEngine.CloseOutput();
        headless::TakeHeadlessMidiOutput();
    }
}

TEST_F(MidiSender, NotesLeftSoundingEndOnTheirPortBeforeItIsLeft) {
    // Choosing another port, or none: the notes struck on the old one get their note-offs there.
    for (const std::u16string& next : {std::u16string(u"ALSA: thru 14:0"), std::u16string()}) {
        SCOPED_TRACE(std::string(next.begin(), next.end()));
        OpenOutput(false, steady_clock::now() - std::chrono::seconds(30));
        ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"ALSA: synth 20:0"));
        StartPlaying(sequencer, window_);
        // 256 frames: the step's note-on, but not its note-off 480 frames on.
        headless::PullHeadlessAudio(256);
        std::vector<headless::SentOutMessage> sent = Sent(4);
        std::vector<Bytes> ons;
        for (const auto& m : sent) {
            if ((m.bytes[0] & 0xF0) == 0x90) ons.push_back(m.bytes);
        }
        ASSERT_FALSE(ons.empty());

        ASSERT_TRUE(ChooseMidiOutDestination(midi(), next));
        sent = Sent(ons.size());
        ASSERT_EQ(sent.size(), ons.size());
        for (std::size_t i = 0; i < ons.size(); ++i) {
            EXPECT_EQ(sent[i].port, kSynth);
            EXPECT_EQ(sent[i].bytes, (Bytes{0x89, ons[i][1], 0}));
        }
        EXPECT_EQ(midi().midiSender.IsOpen(), !next.empty());
        StopPlaying(sequencer, window_);
        headless::PullHeadlessAudio(512);
        midi().midiSender.Close();
        sound.audioEngine.CloseOutput();
        headless::TakeHeadlessMidiOutput();
    }
}

TEST_F(MidiSender, AJackDestinationThatGoesAwayIsSaidAndGetsAllNotesOffWhenBack) {
    headless::SetHeadlessAudioMidiDestinations({"synth:in"});
    OpenOutput(true, steady_clock::now());
    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"synth:in"));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "synth:in");
    ASSERT_EQ(headless::TimerPeriod(window_, kMidiOutWatchTimerId), kMidiOutWatchPeriodMs) << "watched";

    // The server drops the connection of a port that went away.
    headless::SetHeadlessAudioMidiDestinations({});
    platform::ConnectAudioOutputMidi(sound.audioEngine.OutputDevice(), "");
    WatchMidiOut(midi());
    EXPECT_EQ(midi().midiPort.statusText, std::u16string(kMidiOutGoneText) + u"synth:in");
    WatchMidiOut(midi());
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "") << "not connected again before it is back";

    headless::SetHeadlessAudioMidiDestinations({"other:in", "synth:in"});
    WatchMidiOut(midi());
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "synth:in");
    EXPECT_EQ(midi().midiPort.statusText, std::u16string(kMidiOutBackText) + u"synth:in");
    headless::TakeHeadlessAudioMidiOut();
    StartPlaying(sequencer, window_);
    headless::PullHeadlessAudio(512);
    const std::vector<headless::SentMidiMessage> sent = headless::TakeHeadlessAudioMidiOut();
    const auto allOff = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.bytes == kAllNotesOff; });
    const auto firstNote = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.bytes[0] == 0x99; });
    ASSERT_NE(allOff, sent.end());
    ASSERT_NE(firstNote, sent.end());
    EXPECT_LT(allOff, firstNote) << "ahead of the notes";
}

}  // namespace
}  // namespace quillmark::midi_test

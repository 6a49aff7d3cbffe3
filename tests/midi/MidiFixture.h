#pragma once
// The controls fixture with a fresh MIDI part over its sequencer: internal clock, learn idle,
// no mappings, no device, settings written into a folder of the test's own, and a counter
// the test moves by hand for the clock intervals.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "platform/headless/HeadlessDirectories.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/files/TempFolder.h"

namespace quillmark {
inline void PrintTo(const MidiMapping& m, std::ostream* os) {
    *os << "{" << m.target.substr(0, 40) << ", " << int{m.channel} << ", " << int{m.controller} << "}";
}
}  // namespace quillmark

namespace quillmark::midi_test {

using namespace controls_test;

// Counter ticks are nanoseconds, as the steady clock's.
inline constexpr int64_t kTicksPerSecond = 1'000'000'000;

class MidiTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        headless::ResetHeadlessMidi();
        headless::ResetMessageBoxes();
        // Learnt mappings are written at once; they go to a folder of the test's own.
        platform::SetProgramDirectoryOverride(settingsFolder_.Path());
        platform::SetUserConfigDirectoryOverride(settingsFolder_ / "config");
        SetMidiClockCounter(midi(), &MidiTest::Now, kTicksPerSecond);
        counter = 1'000'000'000;
    }
    void TearDown() override {
        // Stopped and closed while the window, the settings folder and the port are still
        // there; the parts go after the test.
        CloseMidiInput(midi());
        headless::ResetHeadlessMidi();
        headless::ResetMessageBoxes();
        platform::SetProgramDirectoryOverride("");
        platform::SetUserConfigDirectoryOverride("");
    }

public:
    static int64_t Now() { return counter; }
    static void Advance(double seconds) { counter += static_cast<int64_t>(seconds * kTicksPerSecond + 0.5); }

protected:
    MidiPart& midi() const { return *midi_; }
    // The MIDI side of a fresh run: a new MIDI part on the same sequencer, and the platform
    // with no ports, boxes or open input; the counter stays the test's.
    void RenewMidiPart() {
        CloseMidiInput(midi());
        midi_ = std::make_unique<MidiPart>(sequencer);
        headless::ResetHeadlessMidi();
        headless::ResetMessageBoxes();
        SetMidiClockCounter(midi(), &MidiTest::Now, kTicksPerSecond);
    }

    void Message(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
        HandleMidiMessage(midi(), window_, status | (uint32_t{data1} << 8) | (uint32_t{data2} << 16));
    }
    void Clock() { Message(0xF8); }
    void ControlChange(uint8_t channel, uint8_t controller, uint8_t value) {
        Message(static_cast<uint8_t>(0xB0 | channel), controller, value);
    }
    std::string Status() const {
        const std::u16string& text = midi().midiPort.statusText;
        return std::string(text.begin(), text.end());
    }
    std::string SyncLine() const {
        const std::u16string& line = midi().midiClock.syncLine;
        return std::string(line.begin(), line.end());
    }

    // Learns (channel, controller) onto the named element through the panel, as a user does.
    void Learn(const char* name, uint8_t channel, uint8_t controller) {
        OnLearnPressed(midi());
        const Point p = Centre(name);
        ASSERT_TRUE(LearnClick(midi(), window_, p.x, p.y));
        ASSERT_EQ(midi().learnState.learnTarget, LayoutTable[static_cast<std::size_t>(Row(name))].name);
        ControlChange(channel, controller, 0);
        ASSERT_FALSE(midi().learnState.learnWaiting);
    }

    static inline int64_t counter = 0;
    quillmark::testing::TempFolder settingsFolder_;

private:
    std::unique_ptr<MidiPart> midi_ = std::make_unique<MidiPart>(sequencer);
};

}  // namespace quillmark::midi_test

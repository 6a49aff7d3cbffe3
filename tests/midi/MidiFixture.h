#pragma once
// The controls fixture with the MIDI side at its start state: internal clock, learn idle,
// no mappings, no device, and a counter the test moves by hand for the clock intervals.

#include <cstdint>
#include <string>

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "tests/controls/ControlsFixture.h"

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
        ResetMidiSide();
        SetMidiClockCounter(&MidiTest::Now, kTicksPerSecond);
        counter = 1'000'000'000;
    }
    void TearDown() override {
        CloseMidiInput(midiPort);
        ResetMidiSide();
        ControlsTest::TearDown();
    }
    static void ResetMidiSide() {
        ResetMidiPort(midiPort);
        ResetMidiClockSync();
        ResetMidiLearn();
        ResetMidiProfiles();
        headless::ResetHeadlessMidi();
        headless::ResetMessageBoxes();
    }

public:
    static int64_t Now() { return counter; }
    static void Advance(double seconds) { counter += static_cast<int64_t>(seconds * kTicksPerSecond + 0.5); }

protected:

    void Message(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
        HandleMidiMessage(window_, status | (uint32_t{data1} << 8) | (uint32_t{data2} << 16));
    }
    void Clock() { Message(0xF8); }
    void ControlChange(uint8_t channel, uint8_t controller, uint8_t value) {
        Message(static_cast<uint8_t>(0xB0 | channel), controller, value);
    }
    static std::string Status() { return std::string(midiPort.statusText.begin(), midiPort.statusText.end()); }
    static std::string SyncLine() { return std::string(midiClock.syncLine.begin(), midiClock.syncLine.end()); }

    // Learns (channel, controller) onto the named element through the panel, as a user does.
    void Learn(const char* name, uint8_t channel, uint8_t controller) {
        OnLearnPressed();
        const Point p = Centre(name);
        ASSERT_TRUE(LearnClick(window_, p.x, p.y));
        ASSERT_EQ(learnState.learnTarget, LayoutTable[static_cast<std::size_t>(Row(name))].name);
        ControlChange(channel, controller, 0);
        ASSERT_FALSE(learnState.learnWaiting);
    }

    static inline int64_t counter = 0;
};

}  // namespace quillmark::midi_test

#pragma once
// A fresh sound and sequencer part in a headless window of the usual size (1618 x 1040,
// about 0.2018 client pixels per design pixel), twelve short constant samples standing in
// for the instruments, and the press and release routing of the main window for these
// controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/Faders.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/Knobs.h"
#include "sequencer/PanelState.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Playhead.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"
#include "sequencer/Toggles.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark::controls_test {

using platform::PixelRect;
using platform::PixelSize;
using platform::WindowHandle;
namespace headless = platform::headless;

inline constexpr PixelSize kUsualClient{1618, 1040};
// A client of exactly the design size: one client pixel per design pixel.
inline constexpr PixelSize kDesignClient{8019, 5153};
inline constexpr float kSampleLevel = 0.25f;

struct Point {
    int32_t x;
    int32_t y;
};

using testing::PlayNextStep;
using testing::PlayUntilStep;
using testing::Trigger;

inline int Row(const char* name) { return FindVisibleElementRow(name); }

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(kUsualClient);
        const int32_t base = testing::AddConstantSamples(sound.audioEngine, kInstrumentCount, 48000, kSampleLevel);
        for (int line = 0; line < kPatternLines; ++line) {
            sound.LineSampleTable[static_cast<std::size_t>(line)] = {base + 2 * line, base + 2 * line + 1};
        }
    }

    void SilenceEngine() { testing::SilenceEngine(sound.audioEngine); }

    // The voices sounding, in slot order.
    std::vector<Trigger> Triggers() { return testing::SoundingVoices(sound.audioEngine); }

    // None when the step never came.
    std::optional<std::vector<Trigger>> VoicesOfStep(uint64_t step) {
        return testing::VoicesOfStep(sequencer, window_, step);
    }
    bool TimelineRunning() {
        return sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return timeline.running; });
    }
    std::optional<uint32_t> PlayheadTimer() const { return headless::TimerPeriod(window_, kPlayheadTimerId); }

    // The loudest sample of the next block the output would play.
    int32_t NextBlockPeak() {
        std::vector<int16_t> block(2 * kBlockFrames);
        sound.audioEngine.RenderBlock(block.data(), kBlockFrames);
        int32_t peak = 0;
        for (int16_t v : block) peak = std::max(peak, v < 0 ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
        return peak;
    }

    int32_t Sample(int line, int side) const {
        return sound.LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)];
    }
    void SetBit(const char* name, bool on) { panel.toggleBits.set(static_cast<std::size_t>(Row(name)), on); }
    bool Bit(const char* name) const { return panel.toggleBits.test(static_cast<std::size_t>(Row(name))); }
    void SetFader(int line, int32_t offset) {
        panel.sliderOffsets[static_cast<std::size_t>(LineControls(line).slider)] = offset;
    }
    void Punch(int line, int step) {
        transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = true;
    }
    static int KeyRow(int line, int step) { return 3 + 16 * line + step; }

    void UseDesignSizedWindow() {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(kDesignClient);
    }

    // A client point well inside the element (its handle, for a fader).
    Point Centre(int row) const {
        const int32_t extra = IsFader(row) ? panel.sliderOffsets[static_cast<std::size_t>(row)] : 0;
        const PixelRect r = ElementClientRect(window_, row, extra);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Point Centre(const char* name) const { return Centre(Row(name)); }

    // The press routing of the main window for the panel's controls, in its order.
    bool Press(Point p) {
        return KnobGrab(sequencer, window_, p.x, p.y) || FaderGrab(sequencer, window_, p.x, p.y) ||
               HandleSwitchClick(sequencer, window_, p.x, p.y) || HandleToggleClick(sequencer, window_, p.x, p.y);
    }
    bool Press(const char* name) { return Press(Centre(name)); }
    // The release routing: held buttons, then the drags, then the capture.
    void Release() {
        ReleaseHeldButtons(sequencer.held, window_);
        if (sequencer.controlDrag.knobDragRow >= 0) KnobRelease(sequencer, window_);
        if (sequencer.controlDrag.faderDragRow >= 0) FaderRelease(sequencer.controlDrag);
        platform::ReleaseMouseCapture();
    }

    // What a repaint of the element covers: its client rectangle grown by 2.
    PixelRect RepaintOf(int row, int32_t extra = 0) const { return GrowRect(ElementClientRect(window_, row, extra), 2); }
    int TimesInvalidated(const PixelRect& rect) const {
        const std::vector<PixelRect> rects = headless::InvalidatedRects(window_);
        return static_cast<int>(std::count(rects.begin(), rects.end(), rect));
    }
    bool Invalidated(const PixelRect& rect) const { return TimesInvalidated(rect) > 0; }
    std::size_t InvalidationCount() const { return headless::InvalidatedRects(window_).size(); }
    void ClearRecords() const { headless::ClearWindowRecords(window_); }

    // A fresh sound and sequencer for every test.
    SoundPart sound;
    SequencerPart sequencer{sound};
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
    WindowHandle window_ = nullptr;
};

}  // namespace quillmark::controls_test

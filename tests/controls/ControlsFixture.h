#pragma once
// A panel at its start state in a headless window of the usual size (1618 x 1040, about
// 0.2018 client pixels per design pixel), twelve short constant samples standing in for the
// instruments, and the press and release routing of the main window for these controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/Faders.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/Knobs.h"
#include "sequencer/PanelState.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"
#include "sequencer/Toggles.h"
#include "tests/support/EngineProbe.h"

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

using testing::Trigger;

inline int Row(const char* name) { return FindVisibleElementRow(name); }

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        window_ = headless::CreateHeadlessWindow(kUsualClient);
        savedSamples_ = LineSampleTable;
        const int32_t base = TestSamples();
        for (int line = 0; line < kPatternLines; ++line) {
            LineSampleTable[static_cast<std::size_t>(line)] = {base + 2 * line, base + 2 * line + 1};
        }
    }
    void TearDown() override {
        running = false;
        StopStepClock();
        LineSampleTable = savedSamples_;
        ResetAll();
    }

    static void ResetAll() {
        ResetPanelState();
        ResetSequencerState();
        ResetHeldButtons();
        ResetControlDrag();
        SetControlClock(nullptr);
        powerOffPending = false;
        headless::ResetHeadlessWindows();
        audioEngine.SetMasterVolume(1.0f);
        SilenceEngine();
    }

    // Twelve constant samples added to the engine once for the whole program.
    static int32_t TestSamples() {
        static const int32_t base = testing::AddConstantSamples(kInstrumentCount, 48000, kSampleLevel);
        return base;
    }

    static void SilenceEngine() { testing::SilenceEngine(); }

    // The voices sounding, in slot order.
    static std::vector<Trigger> Triggers() { return testing::SoundingVoices(); }

    // The loudest sample of the next block the output would play.
    static int32_t NextBlockPeak() {
        std::vector<int16_t> block(2 * kBlockFrames);
        audioEngine.RenderBlock(block.data(), kBlockFrames);
        int32_t peak = 0;
        for (int16_t v : block) peak = std::max(peak, v < 0 ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
        return peak;
    }

    static int32_t Sample(int line, int side) {
        return LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)];
    }
    static void SetBit(const char* name, bool on) { toggleBits.set(static_cast<std::size_t>(Row(name)), on); }
    static bool Bit(const char* name) { return toggleBits.test(static_cast<std::size_t>(Row(name))); }
    static void SetFader(int line, int32_t offset) {
        sliderOffsets[static_cast<std::size_t>(LineControls(line).slider)] = offset;
    }
    static void Punch(int line, int step) {
        livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = true;
    }
    static int KeyRow(int line, int step) { return 3 + 16 * line + step; }

    void UseDesignSizedWindow() {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(kDesignClient);
    }

    // A client point well inside the element (its handle, for a fader).
    Point Centre(int row) const {
        const int32_t extra = IsFader(row) ? sliderOffsets[static_cast<std::size_t>(row)] : 0;
        const PixelRect r = ElementClientRect(window_, row, extra);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Point Centre(const char* name) const { return Centre(Row(name)); }

    // The press routing of the main window for the panel's controls, in its order.
    bool Press(Point p) {
        return KnobGrab(window_, p.x, p.y) || FaderGrab(window_, p.x, p.y) || HandleSwitchClick(window_, p.x, p.y) ||
               HandleToggleClick(window_, p.x, p.y);
    }
    bool Press(const char* name) { return Press(Centre(name)); }
    // The release routing: held buttons, then the drags, then the capture.
    void Release() {
        ReleaseHeldButtons(window_);
        if (controlDrag.knobDragRow >= 0) KnobRelease(window_);
        if (controlDrag.faderDragRow >= 0) FaderRelease();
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

    WindowHandle window_ = nullptr;
    LineSamples savedSamples_{};
};

}  // namespace quillmark::controls_test

#pragma once
// A headless main window of the program's usual size, the embedded panel pictures loaded
// once for the whole test program, and readers of what a paint left on the window.
// Decoding the big pictures takes a while, so only tests that paint load them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/Machine.h"
#include "audio/SoundPart.h"
#include "platform/Drawing.h"
#include "platform/Window.h"
#include "sequencer/SequencerPart.h"

namespace quillmark::testing {

inline constexpr platform::PixelSize kClientSize{1618, 1040};
// The screen the pictures are loaded for: the scenery is kept only as large as a screen can
// show it, and this one allows a window as large as any these tests paint.
inline constexpr platform::PixelSize kPictureScreen{2560, 1600};
// What the window holds where nothing was painted: a colour no panel picture has.
inline constexpr uint32_t kUnpaintedArgb = 0xFFFF00FFu;

// Premultiplied ARGB channels.
inline int Alpha(uint32_t p) { return static_cast<int>(p >> 24); }
inline int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }
// Sum of the absolute channel differences.
int ColourDistance(uint32_t a, uint32_t b);

// Mean colour of the middle third of a picture, as it looks once scaled down.
uint32_t MiddleColour(const platform::Image* image);
// Mean colour of a pixel rectangle of an image.
uint32_t MeanColour(const platform::Image* image, const platform::PixelRect& rect);
platform::PixelRect MiddleThird(const platform::PixelRect& rect);
// Mean absolute channel difference between two equally sized regions of two images.
double RegionDifference(const platform::Image* a, const platform::PixelRect& ra, const platform::Image* b,
                        const platform::PixelRect& rb);

// A sequencer part of its own for each test, in its start state: transport, panel and held
// buttons.
class PanelStateTest : public ::testing::Test {
protected:
    SoundPart sound;
    SequencerPart sequencer{sound};
};

// A whole machine in its start state, with the real panel pictures loaded (once per test
// program) and a main window to paint.
class PanelRenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window canvas filled with kUnpaintedArgb, then PaintPanel of rect (the whole client
    // when none is given).
    void Paint();
    void Paint(const platform::PixelRect& rect);
    const platform::Image* Window() const { return platform::CanvasImage(target_.get()); }
    uint32_t PixelAt(int x, int y) const { return platform::ReadPixel(Window(), x, y); }
    // Mean colour of the middle third of an element's client rectangle on the window.
    uint32_t ElementMiddle(int row, int32_t extraX = 0) const;
    int Row(const char* name) const;

    Machine machine;
    SequencerPart& sequencer = machine.sequencer;
    platform::WindowHandle window_ = nullptr;
    platform::CanvasPtr target_;
};

}  // namespace quillmark::testing

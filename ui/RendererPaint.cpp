// One paint of the main window: the cached scenery for the paint rectangle, the controls
// that meet it, the overlay, and one copy to the window.

#include <algorithm>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "platform/Memory.h"
#include "sequencer/SequencerPart.h"
#include "ui/Renderer.h"
#include "ui/RendererControlPictures.h"
#include "ui/RendererOverlay.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

// The turn for a knob value of 1; a value of 0.5 gives 150 degrees.
constexpr double kKnobTurnDegrees = 300.0;

// Right and bottom edges are exclusive, so rectangles that merely touch do not meet: one ending at
// x = 10 and one starting there give false.
bool Meets(const platform::PixelRect& a, const platform::PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t ExtraX(const PanelState& panel, int row) {
    return IsFader(row) ? panel.sliderOffsets[static_cast<std::size_t>(row)] : 0;
}

const KnobState* KnobOf(const PanelState& panel, int row) {
    const char* name = LayoutTable[row].name;
    if (EqualsIgnoringCase(name, "rotary_002")) return &panel.tempoKnob;
    if (EqualsIgnoringCase(name, "rotary_001")) return &panel.volumeKnob;
    return nullptr;
}

// Moves the origin to the centre of r, turns, and moves it back, so the picture turns about its
// own middle. Saving and restoring keeps the turn from reaching the next control.
void DrawKnob(platform::Canvas* frame, const platform::Image* image, const platform::PixelRect& r, double value) {
    const double cx = (r.left + r.right) * 0.5;
    const double cy = (r.top + r.bottom) * 0.5;
    platform::SaveState(frame);
    platform::Translate(frame, cx, cy);
    platform::Rotate(frame, value * kKnobTurnDegrees);
    platform::Translate(frame, -cx, -cy);
    platform::DrawImage(frame, image, ToDraw(r));
    platform::RestoreState(frame);
}

// The dynamic elements meeting paint, drawn into a frame whose origin is paint's corner.
void DrawControls(UiPart& ui, platform::Canvas* frame, platform::WindowHandle window,
                  const platform::PixelRect& paint) {
    const PanelState& panel = ui.sequencer.panel;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (!LayoutTable[row].visible || !IsDynamicElement(row)) continue;
        platform::PixelRect r = ElementClientRect(window, row, ExtraX(panel, row));
        if (!Meets(r, paint)) continue;
        const platform::Image* image = ElementImage(ui.sequencer, row);
        if (image == nullptr) continue;
        r = {r.left - paint.left, r.top - paint.top, r.right - paint.left, r.bottom - paint.top};
        if (const KnobState* knob = IsKnob(row) ? KnobOf(panel, row) : nullptr; knob != nullptr) {
            DrawKnob(frame, image, r, knob->value);
        } else {
            const platform::Image* scaled =
                ScaledControlPicture(ui.renderer.controlPictures, image, r.right - r.left, r.bottom - r.top);
            platform::DrawImage(frame, scaled, ToDraw(r));
        }
    }
}

}  // namespace

void PaintPanel(UiPart& ui, platform::WindowHandle window, const platform::PixelRect& paintRect,
                platform::Canvas* target) {
    const platform::PixelSize client = platform::ClientSize(window);
    if (StaticBackground(ui) == nullptr || StaticBackgroundSize(ui) != client) RebuildStaticBackground(ui, window);

    const platform::PixelRect paint{std::max(paintRect.left, 0), std::max(paintRect.top, 0),
                                    std::min(paintRect.right, client.width),
                                    std::min(paintRect.bottom, client.height)};
    const int32_t width = paint.right - paint.left;
    const int32_t height = paint.bottom - paint.top;
    if (width < 1 || height < 1 || target == nullptr) return;

    // The back buffer lives for this paint only.
    platform::CanvasPtr frame = platform::CreateCanvas(width, height);
    if (frame == nullptr) return;
    platform::Canvas* f = frame.get();
    platform::SetCompositing(f, platform::Compositing::replace);
    platform::SetInterpolation(f, platform::Interpolation::nearest);
    platform::DrawImage(f, StaticBackground(ui), {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)},
                        ToDraw(paint));

    platform::SetCompositing(f, platform::Compositing::blend);
    platform::SetInterpolation(f, platform::Interpolation::highQualityBilinear);
    DrawControls(ui, f, window, paint);
    DrawOverlay(ui, f, window, paint);

    // One copy to the window, so it never shows a half-drawn panel.
    platform::SaveState(target);
    platform::SetCompositing(target, platform::Compositing::replace);
    platform::SetInterpolation(target, platform::Interpolation::nearest);
    platform::DrawImage(target, platform::CanvasImage(f), ToDraw(paint));
    platform::RestoreState(target);

    // After a zoom the heap would keep what the old size used and this paint's back buffer
    // once freed. Only then: the pages handed back are faulted in again by the next big paint
    // (a few milliseconds for a whole window), which later paints of this size reuse.
    if (ui.renderer.returnFreedAfterPaint) {
        ui.renderer.returnFreedAfterPaint = false;
        frame.reset();
        platform::ReturnFreedMemory();
    }
}

}  // namespace quillmark

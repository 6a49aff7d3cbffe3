// Canvases on GDI+: state, transform, clip, rectangles and image drawing. The pixel grid is
// set up as on Linux (pixel centres at half coordinates, picture edges repeated outwards),
// so the same drawing calls land on the same pixels.

#include <cmath>

#include "platform/Drawing.h"
#include "platform/common/HalvePixels.h"
#include "platform/win32/drawing/GdiplusCanvas.h"

namespace quillmark::platform {

namespace gdip = Gdiplus::DllExports;

namespace {

bool IsEmpty(const DrawRect& rect) { return !(rect.width > 0.0) || !(rect.height > 0.0); }

Gdiplus::REAL Real(double value) { return static_cast<Gdiplus::REAL>(value); }

Gdiplus::InterpolationMode ModeFor(Interpolation mode) {
    switch (mode) {
        case Interpolation::nearest: return Gdiplus::InterpolationModeNearestNeighbor;
        case Interpolation::bilinear: return Gdiplus::InterpolationModeBilinear;
        case Interpolation::highQualityBilinear: return Gdiplus::InterpolationModeHighQualityBilinear;
    }
    return Gdiplus::InterpolationModeBilinear;
}

Gdiplus::CompositingMode CompositingFor(Compositing mode) {
    return mode == Compositing::replace ? Gdiplus::CompositingModeSourceCopy : Gdiplus::CompositingModeSourceOver;
}

CanvasPtr AdoptGraphics(Gdiplus::GpGraphics* graphics, ImagePtr bitmap) {
    gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    gdip::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
    gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeBilinear);
    gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    auto* canvas = new Canvas;
    canvas->graphics = graphics;
    canvas->bitmap = std::move(bitmap);
    return CanvasPtr(canvas);
}

// The world transform's linear part: device x = m[0] x + m[2] y, device y = m[1] x + m[3] y.
struct Linear {
    double m[4] = {1.0, 0.0, 0.0, 1.0};
};

Linear WorldLinear(Gdiplus::GpGraphics* graphics) {
    Linear linear;
    Gdiplus::GpMatrix* matrix = nullptr;
    if (gdip::GdipCreateMatrix(&matrix) != Gdiplus::Ok) return linear;
    Gdiplus::REAL m[6] = {1, 0, 0, 1, 0, 0};
    if (gdip::GdipGetWorldTransform(graphics, matrix) == Gdiplus::Ok) gdip::GdipGetMatrixElements(matrix, m);
    gdip::GdipDeleteMatrix(matrix);
    for (int i = 0; i < 4; ++i) linear.m[i] = m[i];
    return linear;
}

// Wine's GDI+ filters a scaled picture at each device pixel's corner where Windows samples
// at its centre, and puts a pixel's colour at the pixel's corner too: bilinear pictures would
// come out half a pixel off. There the source is moved to make up for it. (Its nearest-pixel
// sampling needs no help, and moving its source makes it read outside the picture.)
bool SamplesAtPixelCorners() {
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// Moves the source so corner samples land where centre samples would.
void CentreSamples(const Linear& world, const DrawRect& dest, DrawRect& source) {
    // Source to device: the world transform after the scaling of source onto dest.
    const double sx = dest.width / source.width, sy = dest.height / source.height;
    const double a = world.m[0] * sx, b = world.m[2] * sy, c = world.m[1] * sx, d = world.m[3] * sy;
    const double determinant = a * d - b * c;
    if (!(std::fabs(determinant) > 1e-12)) return;
    // Half a device pixel both ways, in source pixels, less half a source pixel.
    source.x += (d * 0.5 - b * 0.5) / determinant - 0.5;
    source.y += (a * 0.5 - c * 0.5) / determinant - 0.5;
}

// Pictures are first halved with a 2 × 2 box while they would still shrink at least twofold
// on the device, as on Linux, but whatever their size: Wine's high-quality filter is a plain
// bilinear one, which aliases on strong downscales. Null when no halving was needed;
// otherwise the picture to draw, with source moved into its coordinates.
ImagePtr Prefilter(const Linear& world, const Image& image, const DrawRect& dest, DrawRect& source) {
    const double alongX = std::hypot(world.m[0], world.m[1]);
    const double alongY = std::hypot(world.m[2], world.m[3]);
    ImagePtr current;
    const Image* from = &image;
    HalvingRegion region;
    DrawRect next = source;
    while (NextHalving(next, alongX * dest.width, alongY * dest.height, from->width, from->height, region)) {
        ImagePtr half = CreateBlankImage((region.width + 1) / 2, (region.height + 1) / 2);
        if (half == nullptr) break;
        HalvePixels(reinterpret_cast<const unsigned char*>(from->pixels.data()), 4 * std::size_t(from->width),
                    region.left, region.top, region.width, region.height,
                    reinterpret_cast<unsigned char*>(half->pixels.data()), 4 * std::size_t(half->width));
        current = std::move(half);
        from = current.get();
        source = next;
    }
    return current;
}

void FillWithColour(Gdiplus::GpGraphics* graphics, Gdiplus::GpPath* path, uint32_t argb) {
    Gdiplus::GpSolidFill* brush = nullptr;
    if (gdip::GdipCreateSolidFill(argb, &brush) != Gdiplus::Ok) return;
    gdip::GdipFillPath(graphics, brush, path);
    gdip::GdipDeleteBrush(brush);
}

}  // namespace

CanvasPtr CreateCanvas(int width, int height) {
    ImagePtr bitmap = CreateBlankImage(width, height);
    if (bitmap == nullptr) return nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gdip::GdipGetImageGraphicsContext(bitmap->bitmap, &graphics) != Gdiplus::Ok) return nullptr;
    return AdoptGraphics(graphics, std::move(bitmap));
}

CanvasPtr CanvasOnDeviceContext(HDC dc) {
    if (dc == nullptr || !StartGdiplus()) return nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gdip::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) return nullptr;
    return AdoptGraphics(graphics, nullptr);
}

void DestroyCanvas(Canvas* canvas) {
    if (canvas == nullptr) return;
    gdip::GdipDeleteGraphics(canvas->graphics);  // before the bitmap it draws on
    delete canvas;
}

const Image* CanvasImage(const Canvas* canvas) {
    if (canvas == nullptr || canvas->bitmap == nullptr) return nullptr;
    gdip::GdipFlush(canvas->graphics, Gdiplus::FlushIntentionSync);
    return canvas->bitmap.get();
}

void SetCompositing(Canvas* canvas, Compositing mode) {
    if (canvas == nullptr) return;
    canvas->levels.back().compositing = mode;
    gdip::GdipSetCompositingMode(canvas->graphics, CompositingFor(mode));
}

void SetInterpolation(Canvas* canvas, Interpolation mode) {
    if (canvas == nullptr) return;
    canvas->levels.back().interpolation = mode;
}

void ClearCanvas(Canvas* canvas, uint32_t argb) {
    if (canvas != nullptr) gdip::GdipGraphicsClear(canvas->graphics, argb);
}

void SaveState(Canvas* canvas) {
    if (canvas == nullptr) return;
    CanvasLevel level = canvas->levels.back();
    if (gdip::GdipSaveGraphics(canvas->graphics, &level.saved) != Gdiplus::Ok) return;
    canvas->levels.push_back(level);
}

void RestoreState(Canvas* canvas) {
    if (canvas == nullptr || canvas->levels.size() < 2) return;
    gdip::GdipRestoreGraphics(canvas->graphics, canvas->levels.back().saved);
    canvas->levels.pop_back();
    gdip::GdipSetCompositingMode(canvas->graphics, CompositingFor(canvas->levels.back().compositing));
}

void Translate(Canvas* canvas, double dx, double dy) {
    if (canvas != nullptr) gdip::GdipTranslateWorldTransform(canvas->graphics, Real(dx), Real(dy), Gdiplus::MatrixOrderPrepend);
}

void Rotate(Canvas* canvas, double degrees) {
    if (canvas != nullptr) gdip::GdipRotateWorldTransform(canvas->graphics, Real(degrees), Gdiplus::MatrixOrderPrepend);
}

void ClipToRect(Canvas* canvas, DrawRect rect) {
    if (canvas == nullptr) return;
    const bool empty = IsEmpty(rect);
    gdip::GdipSetClipRect(canvas->graphics, Real(rect.x), Real(rect.y), Real(empty ? 0.0 : rect.width),
                          Real(empty ? 0.0 : rect.height), Gdiplus::CombineModeIntersect);
}

void ResetClip(Canvas* canvas) {
    if (canvas != nullptr) gdip::GdipResetClip(canvas->graphics);
}

void FillRect(Canvas* canvas, DrawRect rect, uint32_t argb) {
    if (canvas == nullptr || IsEmpty(rect)) return;
    Gdiplus::GpPath* path = nullptr;
    if (gdip::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != Gdiplus::Ok) return;
    gdip::GdipAddPathRectangle(path, Real(rect.x), Real(rect.y), Real(rect.width), Real(rect.height));
    FillWithColour(canvas->graphics, path, argb);
    gdip::GdipDeletePath(path);
}

void StrokeRect(Canvas* canvas, DrawRect rect, double lineWidth, uint32_t argb) {
    if (canvas == nullptr || IsEmpty(rect) || !(lineWidth > 0.0)) return;
    // A border wider than half the rectangle fills it.
    if (2.0 * lineWidth >= rect.width || 2.0 * lineWidth >= rect.height) {
        FillRect(canvas, rect, argb);
        return;
    }
    // The ring between the rectangle and the one lineWidth inside it, filled once.
    Gdiplus::GpPath* path = nullptr;
    if (gdip::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != Gdiplus::Ok) return;
    gdip::GdipAddPathRectangle(path, Real(rect.x), Real(rect.y), Real(rect.width), Real(rect.height));
    gdip::GdipAddPathRectangle(path, Real(rect.x + lineWidth), Real(rect.y + lineWidth),
                               Real(rect.width - 2.0 * lineWidth), Real(rect.height - 2.0 * lineWidth));
    FillWithColour(canvas->graphics, path, argb);
    gdip::GdipDeletePath(path);
}

void DrawImage(Canvas* canvas, const Image* image, DrawRect dest) {
    DrawImage(canvas, image, dest, DrawRect{0.0, 0.0, static_cast<double>(ImageWidth(image)),
                                            static_cast<double>(ImageHeight(image))});
}

void DrawImage(Canvas* canvas, const Image* image, DrawRect dest, DrawRect source) {
    if (canvas == nullptr || image == nullptr || image->bitmap == nullptr || IsEmpty(dest) || IsEmpty(source)) {
        return;
    }
    const Interpolation mode = canvas->levels.back().interpolation;
    const Linear world = WorldLinear(canvas->graphics);
    ImagePtr halved;
    if (mode == Interpolation::highQualityBilinear) halved = Prefilter(world, *image, dest, source);
    const Image& drawn = halved != nullptr ? *halved : *image;
    if (mode != Interpolation::nearest && SamplesAtPixelCorners()) CentreSamples(world, dest, source);

    // Edge pixels repeat outwards, so scaled edges keep their colour instead of fading.
    Gdiplus::GpImageAttributes* attributes = nullptr;
    if (gdip::GdipCreateImageAttributes(&attributes) != Gdiplus::Ok) return;
    gdip::GdipSetImageAttributesWrapMode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    gdip::GdipSetInterpolationMode(canvas->graphics, ModeFor(mode));
    gdip::GdipDrawImageRectRect(canvas->graphics, drawn.bitmap, Real(dest.x), Real(dest.y), Real(dest.width),
                                Real(dest.height), Real(source.x), Real(source.y), Real(source.width),
                                Real(source.height), Gdiplus::UnitPixel, attributes, nullptr, nullptr);
    gdip::GdipDisposeImageAttributes(attributes);
}

}  // namespace quillmark::platform

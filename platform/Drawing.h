#pragma once
// Drawing over bitmaps, as the portable code sees it: decoded pictures, canvases with their
// own transform, clip, compositing and interpolation, rectangles, text and icons.
// Sections: handles · images · canvases · text · icons.
//
// Colours are 0xAARRGGBB, not premultiplied. Pixels read back from an image or canvas are
// premultiplied ARGB, 32 bits each, the way they are stored. Coordinates are pixels with y
// pointing down; a rotation by a positive angle turns clockwise on screen.
// Every function accepts null handles and then does nothing (or answers 0, empty, false).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::platform {

// ---- Handles ----------------------------------------------------------------------------

struct Image;   // a picture: premultiplied ARGB pixels that it owns
struct Canvas;  // a target to draw on, with its drawing state
struct Icon;    // a program icon of one size

void DestroyImage(Image* image);
void DestroyCanvas(Canvas* canvas);
void DestroyIcon(Icon* icon);

struct ImageDeleter {
    void operator()(Image* image) const { DestroyImage(image); }
};
struct CanvasDeleter {
    void operator()(Canvas* canvas) const { DestroyCanvas(canvas); }
};
struct IconDeleter {
    void operator()(Icon* icon) const { DestroyIcon(icon); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;
using CanvasPtr = std::unique_ptr<Canvas, CanvasDeleter>;
using IconPtr = std::unique_ptr<Icon, IconDeleter>;

struct DrawRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// ---- Images -----------------------------------------------------------------------------

// Decodes a PNG held in memory. The bytes are only read, and may be released once this
// returns. Null for anything that is not a complete, valid PNG.
ImagePtr DecodePng(const void* bytes, std::size_t size);
// The same for a PNG built into the program, whose bytes the build made: the check of the
// compressed stream's checksum, a tenth of the decode, may be skipped. Every other check stays.
ImagePtr DecodeEmbeddedPng(const void* bytes, std::size_t size);

int ImageWidth(const Image* image);
int ImageHeight(const Image* image);

// One premultiplied pixel; 0 outside the image.
uint32_t ReadPixel(const Image* image, int x, int y);
// All pixels, rows from the top, width × height entries.
std::vector<uint32_t> ReadPixels(const Image* image);

// The image as an 8-bit RGBA PNG file; empty on failure.
std::vector<uint8_t> EncodePng(const Image* image);
// Writes EncodePng's bytes through a temporary file renamed over path, so a failed write
// leaves what was there. False on any failure.
bool WritePng(const Image* image, const std::string& path);

// ---- Canvases ---------------------------------------------------------------------------

// A bitmap canvas, transparent black. Null when either side is below 1 or the bitmap
// cannot be made.
CanvasPtr CreateCanvas(int width, int height);

// The canvas's own bitmap, to draw it onto another canvas or read it back. Valid while the
// canvas lives; never destroy it. Null for canvases that are not bitmaps (a window's).
const Image* CanvasImage(const Canvas* canvas);

enum class Compositing {
    replace,  // the source replaces what is under it, alpha included
    blend,    // the source is laid over what is under it (the default)
};

enum class Interpolation {
    nearest,
    bilinear,             // the default
    highQualityBilinear,  // prefiltered, for strong downscaling
};

void SetCompositing(Canvas* canvas, Compositing mode);
void SetInterpolation(Canvas* canvas, Interpolation mode);

// Sets every pixel inside the clip to colour, whatever the compositing mode.
void ClearCanvas(Canvas* canvas, uint32_t argb);

// SaveState pushes transform, clip, compositing and interpolation; RestoreState pops them.
// A restore without a matching save is ignored.
void SaveState(Canvas* canvas);
void RestoreState(Canvas* canvas);

void Translate(Canvas* canvas, double dx, double dy);
// Turns the coordinate system about its current origin.
void Rotate(Canvas* canvas, double degrees);

// Narrows the clip to rect (in current coordinates); ResetClip removes every clip.
void ClipToRect(Canvas* canvas, DrawRect rect);
void ResetClip(Canvas* canvas);

void FillRect(Canvas* canvas, DrawRect rect, uint32_t argb);
// A border lineWidth wide, lying inside rect.
void StrokeRect(Canvas* canvas, DrawRect rect, double lineWidth, uint32_t argb);

// Draws the whole image, or the source part of it (in image pixels), stretched into dest.
// Nothing is drawn when dest or source is empty.
void DrawImage(Canvas* canvas, const Image* image, DrawRect dest);
void DrawImage(Canvas* canvas, const Image* image, DrawRect dest, DrawRect source);

// ---- Text -------------------------------------------------------------------------------

enum class TextAlign { left, centre, right };

enum class TextFlow {
    singleLine,          // one line, cut at the box
    singleLineEllipsis,  // one line, ended with "…" when too long
    wordWrap,            // broken at word boundaries (inside a word only when it must)
};

struct TextStyle {
    std::string_view family = "Segoe UI";  // each system draws it in the face it ships against
    double pixelSize = 12.0;               // em height in pixels (character height)
    int weight = 400;                      // 400 regular, 600 semibold, 700 bold
    uint32_t argb = 0xFF000000u;
    TextAlign align = TextAlign::left;
    bool centreVertically = false;  // otherwise the text starts at the top of the box
    TextFlow flow = TextFlow::singleLine;
};

// Draws text inside box; nothing outside the box is touched.
void DrawTextInBox(Canvas* canvas, std::u16string_view text, DrawRect box, const TextStyle& style);
void DrawTextInBox(Canvas* canvas, std::string_view utf8, DrawRect box, const TextStyle& style);

// ---- Icons ------------------------------------------------------------------------------

// An icon of exactly width × height made from one PNG picture, scaled as needed.
// Null when the bytes do not decode or a side is below 1.
IconPtr MakeIcon(const void* pngBytes, std::size_t size, int width, int height);
// The icon's picture; valid while the icon lives.
const Image* IconImage(const Icon* icon);

}  // namespace quillmark::platform

// Text on GDI+: one string format per call, the text clipped to its box. A family that is
// not installed gives way to the next face that is; an ellipsis is fitted here, measured,
// so a cut line ends the same way on every system.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Drawing.h"
#include "platform/common/Utf16Text.h"
#include "platform/win32/drawing/GdiplusCanvas.h"

namespace quillmark::platform {

namespace gdip = Gdiplus::DllExports;

namespace {

// Faces tried after the one asked for: what Windows has, then what Wine and Linux have.
constexpr const wchar_t* kFallbackFaces[] = {L"Segoe UI", L"Tahoma", L"DejaVu Sans", L"Liberation Sans", L"Arial"};

Gdiplus::GpFontFamily* FamilyNamed(const std::wstring& name) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (gdip::GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family) != Gdiplus::Ok) return nullptr;
    return family;
}

// The family for a style: a semibold weight asks for the family's own semibold face first.
Gdiplus::GpFontFamily* FindFamily(const TextStyle& style, bool& boldStyle) {
    const std::u16string asked = Utf8ToUtf16(style.family);
    const std::wstring name(asked.begin(), asked.end());
    boldStyle = style.weight >= 600;
    if (style.weight >= 550 && style.weight < 650) {
        if (Gdiplus::GpFontFamily* semibold = FamilyNamed(name + L" Semibold")) {
            boldStyle = false;
            return semibold;
        }
    }
    if (Gdiplus::GpFontFamily* family = FamilyNamed(name)) return family;
    for (const wchar_t* face : kFallbackFaces) {
        if (Gdiplus::GpFontFamily* family = FamilyNamed(face)) return family;
    }
    Gdiplus::GpFontFamily* generic = nullptr;
    gdip::GdipGetGenericFontFamilySansSerif(&generic);
    return generic;
}

Gdiplus::StringAlignment AlignmentFor(TextAlign align) {
    switch (align) {
        case TextAlign::left: return Gdiplus::StringAlignmentNear;
        case TextAlign::centre: return Gdiplus::StringAlignmentCenter;
        case TextAlign::right: return Gdiplus::StringAlignmentFar;
    }
    return Gdiplus::StringAlignmentNear;
}

// What a single line shows of a line break: a space, as the break is not followed.
std::wstring OnOneLine(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\n' || c == L'\r') c = L' ';
    }
    return text;
}

struct TextTools {
    Gdiplus::GpFontFamily* family = nullptr;
    Gdiplus::GpFont* font = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;
    Gdiplus::GpSolidFill* brush = nullptr;

    ~TextTools() {
        if (brush != nullptr) gdip::GdipDeleteBrush(brush);
        if (format != nullptr) gdip::GdipDeleteStringFormat(format);
        if (font != nullptr) gdip::GdipDeleteFont(font);
        if (family != nullptr) gdip::GdipDeleteFontFamily(family);
    }
};

// The size the text takes when laid out width wide (wrapped, if the format wraps).
Gdiplus::RectF Measured(Gdiplus::GpGraphics* graphics, const TextTools& tools, const std::wstring& text, double width) {
    const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), 1.0e6f);
    Gdiplus::RectF bounds(0.0f, 0.0f, 0.0f, 0.0f);
    gdip::GdipMeasureString(graphics, text.c_str(), static_cast<INT>(text.size()), tools.font, &layout, tools.format,
                            &bounds, nullptr, nullptr);
    return bounds;
}

double MeasuredWidth(Gdiplus::GpGraphics* graphics, const TextTools& tools, const std::wstring& text) {
    return Measured(graphics, tools, text, 1.0e6).Width;
}

// The longest start of text that fits width with "…" after it (the whole text when it fits
// without). A surrogate pair is never split.
std::wstring Ellipsised(Gdiplus::GpGraphics* graphics, const TextTools& tools, const std::wstring& text, double width) {
    if (MeasuredWidth(graphics, tools, text) <= width) return text;
    std::size_t fits = 0, tooLong = text.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = (fits + tooLong) / 2;
        if (MeasuredWidth(graphics, tools, text.substr(0, middle) + L"\u2026") <= width) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    if (fits > 0 && text[fits - 1] >= 0xD800 && text[fits - 1] <= 0xDBFF) --fits;
    return text.substr(0, fits) + L"\u2026";
}

}  // namespace

void DrawTextInBox(Canvas* canvas, std::u16string_view text, DrawRect box, const TextStyle& style) {
    if (canvas == nullptr || text.empty() || !(box.width > 0.0) || !(box.height > 0.0) || !(style.pixelSize > 0.0)) {
        return;
    }
    // Through UTF-8 and back, so a lone surrogate becomes a replacement character as on Linux.
    const std::u16string clean = Utf8ToUtf16(Utf16ToUtf8(text));
    std::wstring shown(clean.begin(), clean.end());

    TextTools tools;
    bool boldStyle = false;
    tools.family = FindFamily(style, boldStyle);
    if (tools.family == nullptr) return;
    if (gdip::GdipCreateFont(tools.family, static_cast<Gdiplus::REAL>(style.pixelSize),
                             boldStyle ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular, Gdiplus::UnitPixel,
                             &tools.font) != Gdiplus::Ok ||
        gdip::GdipCreateStringFormat(0, LANG_NEUTRAL, &tools.format) != Gdiplus::Ok) {
        return;
    }
    INT flags = Gdiplus::StringFormatFlagsNoFitBlackBox;
    if (style.flow != TextFlow::wordWrap) flags |= Gdiplus::StringFormatFlagsNoWrap;
    gdip::GdipSetStringFormatFlags(tools.format, flags);
    gdip::GdipSetStringFormatAlign(tools.format, AlignmentFor(style.align));
    gdip::GdipSetStringFormatLineAlign(tools.format, Gdiplus::StringAlignmentNear);
    gdip::GdipSetStringFormatTrimming(tools.format, Gdiplus::StringTrimmingNone);
    if (gdip::GdipCreateSolidFill(style.argb, &tools.brush) != Gdiplus::Ok) return;

    Gdiplus::GpGraphics* graphics = canvas->graphics;
    if (style.flow != TextFlow::wordWrap) shown = OnOneLine(std::move(shown));
    if (style.flow == TextFlow::singleLineEllipsis) shown = Ellipsised(graphics, tools, shown, box.width);

    Gdiplus::GraphicsState saved = 0;
    gdip::GdipSaveGraphics(graphics, &saved);
    gdip::GdipSetClipRect(graphics, static_cast<Gdiplus::REAL>(box.x), static_cast<Gdiplus::REAL>(box.y),
                          static_cast<Gdiplus::REAL>(box.width), static_cast<Gdiplus::REAL>(box.height),
                          Gdiplus::CombineModeIntersect);
    // Each paragraph is laid out on its own, as tall as it is, so every line is drawn and
    // the clip alone cuts it; stacked and centred by hand, as GDI+ drops the lines of a
    // centred text that overflows its box, and Wine's drops empty lines.
    std::vector<std::wstring> paragraphs;
    for (std::size_t start = 0;;) {
        const std::size_t end = shown.find(L'\n', start);
        std::wstring paragraph = shown.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
        paragraphs.push_back(std::move(paragraph));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    Gdiplus::REAL lineHeight = 0.0f;
    gdip::GdipGetFontHeight(tools.font, graphics, &lineHeight);
    std::vector<double> heights;
    double textHeight = 0.0;
    for (const std::wstring& paragraph : paragraphs) {
        heights.push_back(paragraph.empty() ? lineHeight : Measured(graphics, tools, paragraph, box.width).Height);
        textHeight += heights.back();
    }
    double top = style.centreVertically ? box.y + (box.height - textHeight) / 2.0 : box.y;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (!paragraphs[i].empty() && top < box.y + box.height) {
            const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(box.x), static_cast<Gdiplus::REAL>(top),
                                        static_cast<Gdiplus::REAL>(box.width),
                                        static_cast<Gdiplus::REAL>(heights[i] + 1.0));
            gdip::GdipDrawString(graphics, paragraphs[i].c_str(), static_cast<INT>(paragraphs[i].size()), tools.font,
                                 &layout, tools.format, tools.brush);
        }
        top += heights[i];
    }
    gdip::GdipRestoreGraphics(graphics, saved);
}

void DrawTextInBox(Canvas* canvas, std::string_view utf8, DrawRect box, const TextStyle& style) {
    // As on Linux, text ends where it stops being valid UTF-8.
    DrawTextInBox(canvas, std::u16string_view(Utf8ToUtf16(utf8.substr(0, ValidUtf8Prefix(utf8)))), box, style);
}

}  // namespace quillmark::platform

// The About window: its texts, its paint and its life. Sections: texts · paint · the
// window's events · the entry points.

#include "ui/AboutWindow.h"

#include <string>
#include <variant>

#include "platform/ToolWindow.h"
#include "ui/ToolWindowLook.h"
#include "ui/UiPart.h"

namespace quillmark {

// --- texts ---

namespace {

// The initialiser goes by position, so the strings must follow the field order of AboutInfo:
// title, version line, credits, label, introduction, features, footer. The credits therefore come
// before the introduction here, although the window paints them after it. The last field, window,
// is left at its null default. The views point at literals, which live as long as the program, so
// copying the struct copies no text.
constexpr AboutInfo kAboutTexts{
    u"PERCUSSOMATIC",
    u"Virtual Rebuild - Version 1.0.5",
    u"Designed, programmed and sound-tested by the Percussomatic project team: developers and "
    u"musicians who play old rhythm machines and wanted one that never wears out.\n\n"
    u"Source, notes and updates come with the program (README).",
    u"BRASSFEATHER",
    u"Percussomatic is a careful rebuild of a vintage electronic rhythm machine. Its front panel, "
    u"its punch-card pattern memories and its instrument sounds were reconstructed piece by "
    u"piece, so that it plays, sounds and keeps its rhythms the way the original did.",
    u" 16-step sequencer\n Original sample engine\n Six dual-instrument lines\n Digital punch-card memory\n"
    u" MIDI Clock / Start / Stop\n 32-bit floating-point mixer",
    u"In memory of the engineers who built the first electronic rhythm machines, and made them swing.",
};

}  // namespace

const AboutInfo& AboutTexts() { return kAboutTexts; }

// --- paint ---

namespace {

using platform::DrawRect;
using platform::TextAlign;
using platform::TextFlow;
using platform::TextStyle;

constexpr uint32_t kPaper = 0xFFF6F0DC;       // RGB(246, 240, 220)
constexpr uint32_t kFrame = 0xFF706452;       // RGB(112, 100, 82)
constexpr uint32_t kGold = 0xFFB58E30;        // RGB(181, 142, 48)
constexpr uint32_t kInk = 0xFF5C4222;         // RGB(92, 66, 34)
constexpr uint32_t kFadedInk = 0xFF7D6340;    // RGB(125, 99, 64)

// The sizes are cell heights of a face laid out for Segoe UI, whose ascent and descent
// together are 1.33 of its em; pango sizes the em.
constexpr double kCellToEm = 1.0 / 1.33;

// Converts a cell height to the em size that pango expects: a height of 34 becomes 34 / 1.33,
// about 25.6 pixels.
TextStyle Style(double cellHeight, int weight, uint32_t argb, TextAlign align, TextFlow flow, bool centreVertically) {
    TextStyle style;
    style.family = "Segoe UI";
    style.pixelSize = cellHeight * kCellToEm;
    style.weight = weight;
    style.argb = argb;
    style.align = align;
    style.flow = flow;
    style.centreVertically = centreVertically;
    return style;
}

// Rectangles given as left, top, right, bottom.
DrawRect Edges(double left, double top, double right, double bottom) { return {left, top, right - left, bottom - top}; }

void Text(platform::Canvas* canvas, std::u16string_view text, DrawRect box, const TextStyle& style) {
    platform::DrawTextInBox(canvas, text, box, style);
}

}  // namespace

// Horizontal edges on the right are measured from w and so follow the client's width, while the
// text boxes keep fixed heights from the top; only the frame and the paper follow h. If the
// off-screen canvas cannot be made, it returns before touching target.
void PaintAbout(platform::Canvas* target, platform::PixelSize client, const AboutInfo& info) {
    platform::CanvasPtr frame = platform::CreateCanvas(client.width, client.height);
    platform::Canvas* canvas = frame.get();
    if (canvas == nullptr) return;
    const double w = client.width;
    const double h = client.height;

    // The opaque paper covers the whole off-screen canvas first, because the final copy replaces
    // the target's pixels instead of blending with them.
    platform::FillRect(canvas, {0.0, 0.0, w, h}, kPaper);
    platform::StrokeRect(canvas, Edges(10, 10, w - 10, h - 10), 1.0, kFrame);
    platform::FillRect(canvas, Edges(44, 111, w - 44, 114), kGold);  // a 3-pixel rule centred on y = 112

    const TextStyle title = Style(34, 700, kInk, TextAlign::centre, TextFlow::singleLine, true);
    const TextStyle version = Style(18, 400, kFadedInk, TextAlign::centre, TextFlow::singleLine, true);
    const TextStyle intro = Style(15, 400, kInk, TextAlign::centre, TextFlow::wordWrap, false);
    const TextStyle heading = Style(16, 600, kGold, TextAlign::left, TextFlow::singleLine, false);
    const TextStyle body = Style(15, 400, kInk, TextAlign::left, TextFlow::wordWrap, false);
    const TextStyle footer = Style(13, 400, kFadedInk, TextAlign::centre, TextFlow::singleLine, false);

    Text(canvas, info.title, Edges(38, 28, w - 38, 74), title);
    Text(canvas, info.versionLine, Edges(38, 72, w - 38, 104), version);
    Text(canvas, info.introduction, Edges(50, 132, w - 50, 207), intro);
    Text(canvas, u"PROJECT & CREDITS", Edges(52, 222, 270, 248), heading);
    // The left column ends at x = 284 and the right one starts at 324, so 40 pixels stay free
    // between them at any width; only the right column grows with the window.
    Text(canvas, info.credits, Edges(52, 252, 284, 402), body);
    Text(canvas, u"TECHNICAL INFORMATION", Edges(324, 222, w - 52, 248), heading);
    // The features are a view of constant text, so an owned string is needed to append the label.
    // It must live until the Text call below has drawn it.
    std::u16string technical(info.features);
    technical += u"\n\nPowered by\n";
    technical += info.label;
    Text(canvas, technical, Edges(324, 252, w - 52, 402), body);
    Text(canvas, info.footer, Edges(42, 424, w - 42, 454), footer);

    // One copy to the window, so it never shows half a paint.
    platform::SetCompositing(target, platform::Compositing::replace);
    platform::DrawImage(target, platform::CanvasImage(canvas), {0.0, 0.0, w, h});
    // Leaves target in blend mode, so that whatever is drawn on it next is not copied over with
    // its transparency.
    platform::SetCompositing(target, platform::Compositing::blend);
}

// --- the window's events ---

namespace {

using platform::WindowHandle;

constexpr std::u16string_view kCaption = u"Information";
// The outer size, frame included; PaintAbout works from the client size that arrives with the
// paint event.
constexpr platform::PixelSize kOuterSize{620, 550};

// One overload for each kind of event, as std::visit needs; a new alternative in the variant will
// not compile until it is handled here. True means the event is dealt with, false leaves it to the
// window's default handling.
struct Events {
    UiPart& ui;
    WindowHandle window;

    bool operator()(const platform::ControlCommandEvent& e) const {
        // Nothing of the window is used after this call, which only leaves the return.
        if (e.id == kAboutExitId) platform::DestroyWindowNow(window);
        return true;
    }
    bool operator()(const platform::SliderMovedEvent&) const { return false; }
    bool operator()(const platform::DrawButtonEvent&) const { return false; }
    bool operator()(const platform::ToolPaintEvent& e) const {
        PaintAbout(e.canvas, e.client, ui.about);
        return true;
    }
    bool operator()(const platform::ListActivatedEvent&) const { return false; }
    bool operator()(const platform::ToolKeyEvent&) const { return false; }
    bool operator()(const platform::ToolCloseEvent&) const { return false; }  // the default destroys it
    bool operator()(const platform::ToolDestroyEvent&) const {
        // Clears the handle only when it is this window's, so the end of a window that was never
        // recorded cannot wipe another one's handle.
        if (ui.about.window == window) ui.about.window = nullptr;
        return true;
    }
};

// The context is the UiPart whose address ShowAboutWindow passed at creation, so that object must
// stay in place for as long as the window exists.
bool HandleAboutEvent(void* context, WindowHandle window, const platform::ToolWindowEvent& event) {
    return std::visit(Events{*static_cast<UiPart*>(context), window}, event);
}

}  // namespace

// --- the entry points ---

void ShowAboutWindow(UiPart& ui, WindowHandle owner) {
    // The assignment below overwrites the whole struct, including its window, with null. Without
    // this copy an open window would be forgotten and a second one made.
    const WindowHandle existing = ui.about.window;
    ui.about = kAboutTexts;
    ui.about.window = existing;
    if (existing != nullptr) {
        platform::InvalidateWindowClient(existing);
        platform::ShowToolWindow(existing);
        return;
    }
    // The texts are already in ui.about at this point, so a paint event finds them however early
    // it comes.
    const WindowHandle window =
        platform::CreateToolWindow(CentredWindowSetup(owner, kCaption, kOuterSize, &HandleAboutEvent, &ui));
    // The stored handle is still null here, so the next call simply tries again.
    if (window == nullptr) return;
    ui.about.window = window;

    // The button carries the id that the command handler compares. It starts at y = 468, below the
    // footer's box, which ends at 454.
    platform::AddControl(window, MakeControl(platform::ControlKind::pushButton, kAboutExitId, Box(224, 468, 154, 34),
                                             u"EXIT", {"Segoe UI", 16.0 * kCellToEm, 600}, 0xFF000000u));
    platform::ShowToolWindow(window);
}

WindowHandle AboutWindow(const UiPart& ui) { return ui.about.window; }

// Does not clear the stored handle itself; the destroy event does that. With no window it does
// nothing.
void DestroyAboutWindow(UiPart& ui) {
    if (ui.about.window != nullptr) platform::DestroyWindowNow(ui.about.window);
}

}  // namespace quillmark

// platform/ToolWindow.h on Win32: a captioned popup owned by its owner, whose client the
// program paints and whose children are the standard controls. Controls are found by their
// HWND (WM_COMMAND carries only 16 bits of an id). Sections: lookups · painting · keys ·
// the window procedure · the window · controls · setting and reading · modal runs.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/ToolWindow.h"
#include "platform/win32/drawing/GdiplusCanvas.h"
#include "platform/win32/Win32ToolControl.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform {

using win32windows::ToolControl;

namespace {

// --- lookups ---

NativeWindow* LiveTool(WindowHandle window) {
    // The gate for the public functions below: a window that is no longer live, or is not a tool
    // window, gives null, and they then do nothing or return their empty value.
    NativeWindow* w = win32windows::LiveWindow(window);
    return (w != nullptr && w->isTool) ? w : nullptr;
}

// Searches by the full 32-bit id. AddControl refuses an id already in the window, so at most one
// control matches.
ToolControl* LiveControl(WindowHandle window, int32_t id) {
    NativeWindow* w = LiveTool(window);
    if (w == nullptr) return nullptr;
    for (const auto& c : w->controls) {
        if (c->id == id) return c.get();
    }
    return nullptr;
}

// The lookup for messages, which name a control by its HWND. It finds nothing for a control still
// being created, as AddControl stores the record last.
ToolControl* ControlOf(NativeWindow* w, HWND child) {
    if (w == nullptr || child == nullptr) return nullptr;
    for (const auto& c : w->controls) {
        if (c->hwnd == child) return c.get();
    }
    return nullptr;
}

bool Deliver(NativeWindow* w, const ToolWindowEvent& event) {
    if (w == nullptr || w->toolDispatch == nullptr || !w->live) return false;
    // The destroy event is the one delivered while the window is being destroyed.
    if (w->destroying && !std::holds_alternative<ToolDestroyEvent>(event)) return false;
    return w->toolDispatch(w->context, w, event);
}

// COLORREF keeps red in the lowest byte, so the channels are swapped: 0xFF102030 becomes
// 0x00302010. Alpha is dropped.
COLORREF ColourRef(uint32_t argb) { return RGB((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu); }

// --- painting ---

uint32_t FaceArgb() {
    // The reverse of ColourRef, with alpha set to opaque so that the canvas starts fully covered.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(face)) << 16) | (static_cast<uint32_t>(GetGValue(face)) << 8) |
           GetBValue(face);
}

// A pattern brush of the client's picture: controls fill their background with it, so they
// show the program's paint under them (the brush origin is moved to the control's corner).
HBRUSH PictureBrush(const Image* picture) {
    const int width = ImageWidth(picture);
    const int height = ImageHeight(picture);
    if (width < 1 || height < 1) return nullptr;
    const std::vector<uint32_t> pixels = ReadPixels(picture);
    // A packed bottom-up DIB, which every system takes for a pattern.
    std::vector<uint32_t> packed(sizeof(BITMAPINFOHEADER) / sizeof(uint32_t) + pixels.size());
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    // A 32-bit BI_RGB bitmap has no colour table, so the pixels follow the 40-byte header
    // directly, at word 10.
    uint32_t* bits = packed.data() + sizeof(BITMAPINFOHEADER) / sizeof(uint32_t);
    for (int y = 0; y < height; ++y) {
        // Rows are stored in reverse order: with a height of 3, row 0 of the picture goes to row 2
        // of the DIB.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    bits + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
    }
    return CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
}

// The client as the program paints it, into a fresh canvas, on the system's face colour.
CanvasPtr ClientPicture(NativeWindow* w) {
    RECT client{};
    GetClientRect(w->hwnd, &client);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    const PixelSize size{client.right, client.bottom};
    CanvasPtr canvas = CreateCanvas(size.width, size.height);
    if (canvas == nullptr) return nullptr;
    ClearCanvas(canvas.get(), FaceArgb());
    Deliver(w, ToolPaintEvent{canvas.get(), size});
    return canvas;
}

// The new brush is made before the old one is deleted, so a failure leaves the controls with the
// previous picture instead of none.
void ReplaceClientBrush(NativeWindow* w, const Canvas* picture) {
    HBRUSH brush = PictureBrush(CanvasImage(picture));
    if (brush == nullptr) return;
    if (w->clientBrush != nullptr) DeleteObject(w->clientBrush);
    w->clientBrush = brush;
}

// For WM_PAINT (the context is clipped to the invalid part) and for WM_PRINTCLIENT (themed
// controls drawing what lies under them).
void PaintClient(NativeWindow* w, HDC dc) {
    // The brush is renewed from the same picture that goes to the screen, so the background the
    // controls draw next matches the paint around them. The program paints the whole client each
    // time, however small the invalid part is.
    CanvasPtr canvas = ClientPicture(w);
    if (canvas == nullptr) return;
    ReplaceClientBrush(w, canvas.get());
    CopyImageToDeviceContext(dc, CanvasImage(canvas.get()), 0, 0);
}

// The program draws in the button's own coordinates, from (0, 0), and the result is then copied to
// the item's place. The canvas begins as the plain face colour, so whatever the program leaves
// unpainted shows that and not the client's picture.
void DrawButton(NativeWindow* w, const DRAWITEMSTRUCT& item) {
    const ToolControl* c = ControlOf(w, item.hwndItem);
    if (c == nullptr) return;
    const PixelSize size{item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
    CanvasPtr canvas = CreateCanvas(size.width, size.height);
    if (canvas == nullptr) return;
    ClearCanvas(canvas.get(), FaceArgb());
    Deliver(w, DrawButtonEvent{c->id, canvas.get(), size, (item.itemState & ODS_SELECTED) != 0});
    CopyImageToDeviceContext(item.hDC, CanvasImage(canvas.get()), item.rcItem.left, item.rcItem.top);
}

// Controls that show the client's paint under them rather than a face of their own.
bool DrawnOverClient(ControlKind kind) {
    return kind == ControlKind::staticText || kind == ControlKind::checkBox || kind == ControlKind::radioButton ||
           kind == ControlKind::slider;
}

// --- radio groups: from the nearest one at or before it that starts a group to the next ---

void SelectRadio(NativeWindow* w, const ToolControl* chosen) {
    // The order in which controls were added defines the groups. With radio A (starts a group), a
    // label, radio B and radio C (starts a group), choosing B walks back to A, clears A, skips the
    // label, checks B and stops at C. Without any group start, the walk ends at the first control.
    auto& all = w->controls;
    auto at = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.get() == chosen; });
    if (at == all.end()) return;
    auto first = at;
    while (first != all.begin() && !((*first)->kind == ControlKind::radioButton && (*first)->startsGroup)) --first;
    for (auto c = first; c != all.end(); ++c) {
        if ((*c)->kind != ControlKind::radioButton) continue;
        if (c != first && (*c)->startsGroup) break;
        SendMessageW((*c)->hwnd, BM_SETCHECK, c == at ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// --- keys: offered to the window first, then to the control with the focus ---

constexpr UINT_PTR kKeySubclass = 1;

// The dialog manager of a modal run moves the focus with Tab and the arrows; Enter and
// Escape it would turn into commands for ids no window here has, so those stay keys, which
// the window is offered first.
bool KeptFromDialogManager(LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_CHAR) &&
           (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE);
}

LRESULT CALLBACK ControlSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* c = reinterpret_cast<ToolControl*>(data);
    switch (message) {
        case WM_KEYDOWN: {
            c->swallowChar = false;
            NativeWindow* w = win32windows::EventTarget(GetParent(hwnd));
            if (Deliver(w, ToolKeyEvent{static_cast<uint32_t>(wParam)})) {
                c->swallowChar = true;
                return 0;
            }
            if (c->kind == ControlKind::listBox && wParam == VK_RETURN) {
                const auto index = static_cast<int32_t>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
                if (index >= 0) {
                    c->swallowChar = true;
                    Deliver(w, ListActivatedEvent{c->id, index});
                    return 0;
                }
            }
            break;
        }
        case WM_CHAR:
            if (c->swallowChar) {
                c->swallowChar = false;
                return 0;
            }
            break;
        case WM_GETDLGCODE:
            if (KeptFromDialogManager(lParam)) {
                return DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTMESSAGE;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, ControlSubclass, kKeySubclass);
            break;
        default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// --- the window procedure ---

void DeliverDestroy(NativeWindow* w) { Deliver(w, ToolDestroyEvent{}); }

// Runs at WM_NCDESTROY, when the child windows no longer exist, so none of them still draws with
// these fonts and brushes. The handles are set to null so that a repeated call deletes nothing
// twice and ControlOf no longer matches a stale HWND.
void ReleaseControlResources(NativeWindow* w) {
    if (w->clientBrush != nullptr) DeleteObject(w->clientBrush);
    w->clientBrush = nullptr;
    for (const auto& c : w->controls) {
        if (c->font != nullptr) DeleteObject(c->font);
        if (c->background != nullptr) DeleteObject(c->background);
        c->font = nullptr;
        c->background = nullptr;
        c->hwnd = nullptr;
    }
}

void OnCommand(NativeWindow* w, WPARAM wParam, LPARAM lParam) {
    // Commands that do not come from a control carry a zero lParam, for which ControlOf returns
    // null.
    ToolControl* c = ControlOf(w, reinterpret_cast<HWND>(lParam));
    if (c == nullptr) return;
    const UINT code = HIWORD(wParam);
    switch (c->kind) {
        // BS_AUTOCHECKBOX has already flipped the check mark by now, so IsChecked gives the new
        // state inside the handler.
        case ControlKind::checkBox:
        case ControlKind::pushButton:
        case ControlKind::drawnButton:
            if (code == BN_CLICKED) Deliver(w, ControlCommandEvent{c->id});
            break;
        case ControlKind::radioButton:
            if (code == BN_CLICKED) {
                // The radio style used here does not check itself. The group is updated first, so
                // that the program reads the new choice while handling the event.
                SelectRadio(w, c);
                Deliver(w, ControlCommandEvent{c->id});
            }
            break;
        case ControlKind::listBox:
            if (code == LBN_DBLCLK) {
                const auto index = static_cast<int32_t>(SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0));
                if (index >= 0) Deliver(w, ListActivatedEvent{c->id, index});
            }
            break;
        default: break;
    }
}

// std::clamp needs minimum <= maximum, which AddControl ensures when it fills in the record.
int32_t TrackPosition(const ToolControl* c) {
    const auto raw = static_cast<int32_t>(SendMessageW(c->hwnd, TBM_GETPOS, 0, 0));
    return std::clamp(raw, c->minimum, c->maximum);
}

// Answers a control's request for colours: the returned brush fills its background, and the
// settings made on the context apply to its text. Static text, check boxes, radio buttons and
// sliders get the client's picture; other kinds get their own background brush or the system's.
LRESULT ControlColours(NativeWindow* w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ToolControl* c = ControlOf(w, reinterpret_cast<HWND>(lParam));
    auto* dc = reinterpret_cast<HDC>(wParam);
    if (c == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The kind is checked too, because a disabled or read-only edit field also sends
    // WM_CTLCOLORSTATIC and should keep its own background.
    if (message == WM_CTLCOLORSTATIC && DrawnOverClient(c->kind)) {
        // A control may ask for its colours before the window has been painted for the first time,
        // so the picture is made on demand.
        if (w->clientBrush == nullptr) {
            CanvasPtr picture = ClientPicture(w);
            if (picture != nullptr) ReplaceClientBrush(w, picture.get());
        }
        SetTextColor(dc, c->textColour);
        SetBkMode(dc, TRANSPARENT);
        POINT corner{0, 0};
        MapWindowPoints(c->hwnd, hwnd, &corner, 1);
        // Shifts the pattern back by the control's position: for a control at (20, 30) the origin
        // becomes (-20, -30), so the picture's pixel (20, 30) falls on the control's top left
        // corner.
        SetBrushOrgEx(dc, -corner.x, -corner.y, nullptr);
        return reinterpret_cast<LRESULT>(w->clientBrush != nullptr ? w->clientBrush : GetStockObject(NULL_BRUSH));
    }
    // The default handling comes first since it may set colours on the context itself; the
    // control's own colours then replace them.
    const LRESULT brush = DefWindowProcW(hwnd, message, wParam, lParam);
    SetTextColor(dc, c->textColour);
    if (c->background != nullptr) {
        LOGBRUSH colour{};
        // The colour is read back from the brush so that the cells behind the characters match the
        // rest of the field.
        GetObjectW(c->background, sizeof colour, &colour);
        SetBkColor(dc, colour.lbColor);
        return reinterpret_cast<LRESULT>(c->background);
    }
    return brush;
}

LRESULT CALLBACK ToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) win32windows::AttachRecord(hwnd, lParam);
    NativeWindow* w = win32windows::EventTarget(hwnd);
    if (w == nullptr) {
        if (message == WM_NCDESTROY) {
            if (NativeWindow* gone = win32windows::RecordOf(hwnd)) ReleaseControlResources(gone);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(hwnd, &paint);
            if (dc != nullptr) PaintClient(w, dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintClient(w, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_COMMAND:
            OnCommand(w, wParam, lParam);
            return 0;
        case WM_HSCROLL:
            // The end of each action follows the moves it ended; it is not a move itself.
            if (LOWORD(wParam) != TB_ENDTRACK) {
                if (const ToolControl* c = ControlOf(w, reinterpret_cast<HWND>(lParam))) {
                    if (c->kind == ControlKind::slider) Deliver(w, SliderMovedEvent{c->id, TrackPosition(c)});
                }
            }
            return 0;
        case WM_DRAWITEM:
            DrawButton(w, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            return ControlColours(w, hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
            if (Deliver(w, ToolKeyEvent{static_cast<uint32_t>(wParam)})) return 0;
            break;
        case WM_GETDLGCODE:
            return KeptFromDialogManager(lParam) ? DLGC_WANTMESSAGE : 0;
        case WM_CLOSE:
            if (!Deliver(w, ToolCloseEvent{})) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            win32windows::FinishWindow(w, DeliverDestroy);
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace win32windows {

bool RegisterToolClass() {
    // No class background: the client is the program's paint.
    return RegisterWindowClass(kToolWindowClass, ToolWindowProc, nullptr);
}

}  // namespace win32windows

// --- the window ---

WindowHandle CreateToolWindow(const ToolWindowSetup& setup) {
    if (setup.client.width < 1 || setup.client.height < 1) return nullptr;
    const NativeWindow* owner = win32windows::LiveWindow(setup.owner);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | (setup.minimiseBox ? WS_MINIMIZEBOX : 0);
    // A tool window: the small caption, and no button of its own on the taskbar.
    const DWORD exStyle = WS_EX_TOOLWINDOW | (setup.topmost ? WS_EX_TOPMOST : 0);
    RECT frame{0, 0, setup.client.width, setup.client.height};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);

    NativeWindow* w = win32windows::NewWindowRecord();
    w->isTool = true;
    w->toolDispatch = setup.dispatch;
    w->context = setup.context;
    w->owner = setup.owner;
    const std::wstring title = win32windows::Wide(setup.title);
    HWND hwnd = CreateWindowExW(exStyle, win32windows::kToolWindowClass, title.c_str(), style, setup.left, setup.top,
                                frame.right - frame.left, frame.bottom - frame.top,
                                owner != nullptr ? owner->hwnd : nullptr, nullptr, GetModuleHandleW(nullptr), w);
    if (hwnd == nullptr) {
        win32windows::RetireWindowRecord(w);
        return nullptr;
    }
    return w;
}

void ShowToolWindow(WindowHandle window) {
    NativeWindow* w = LiveTool(window);
    if (w == nullptr) return;
    // SW_SHOW would leave a minimised window minimised, so that case uses SW_RESTORE.
    ShowWindow(w->hwnd, IsIconic(w->hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(w->hwnd);
    SetActiveWindow(w->hwnd);
}

void HideToolWindow(WindowHandle window) {
    if (NativeWindow* w = LiveTool(window)) ShowWindow(w->hwnd, SW_HIDE);
}

bool ToolWindowVisible(WindowHandle window) {
    const NativeWindow* w = LiveTool(window);
    return w != nullptr && IsWindowVisible(w->hwnd) != FALSE;
}

// --- controls ---

namespace {

// The window class and style bits that CreateWindowExW needs for one kind of control; AddControl
// adds WS_CHILD and WS_VISIBLE.
struct ControlClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle;
};

ControlClass ClassFor(const ControlSetup& setup) {
    switch (setup.kind) {
        case ControlKind::staticText:
            // SS_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
            // SS_CENTERIMAGE centres the line vertically inside the sunken frame.
            return {L"STATIC", SS_LEFT | SS_NOPREFIX | (setup.sunkenEdge ? SS_SUNKEN | SS_CENTERIMAGE : 0u), 0};
        case ControlKind::checkBox: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
        case ControlKind::pushButton: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
        case ControlKind::drawnButton: return {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0};
        case ControlKind::slider: return {TRACKBAR_CLASSW, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 0};
        case ControlKind::editField:
            // ES_NUMBER filters typed characters only; text put in through SetControlText is not
            // checked.
            return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | (setup.digitsOnly ? ES_NUMBER : 0u),
                    WS_EX_CLIENTEDGE};
        case ControlKind::listBox:
            return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                    setup.sunkenEdge ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u};
        case ControlKind::radioButton:
            // A plain, not automatic, radio button: SelectRadio sets the marks, using startsGroup
            // in the control records rather than the system's WS_GROUP.
            return {L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP | (setup.startsGroup ? WS_GROUP : 0u), 0};
    }
    // Reached only by a value outside the enumeration.
    return {L"STATIC", SS_LEFT, 0};
}

// The size is rounded to whole pixels: 12.6 becomes 13 and is passed as -13. The caller owns the
// font.
HFONT FontFor(const ControlFont& font) {
    const std::wstring family = win32windows::WideFromUtf8(font.family);
    // A negative height asks for the character height, as the portable font size means.
    return CreateFontW(-static_cast<int>(std::lround(font.pixelSize)), 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, family.c_str());
}

}  // namespace

// Creates the child window and its record, and returns false if the window is not a live tool
// window, the id is taken or creation fails. The record owns the font and brush made here, until
// ReleaseControlResources.
bool AddControl(WindowHandle window, const ControlSetup& setup) {
    NativeWindow* w = LiveTool(window);
    if (w == nullptr || LiveControl(window, setup.id) != nullptr) return false;
    const ControlClass kind = ClassFor(setup);
    std::u16string text(setup.text);
    // The edit limit set further down does not shorten text that is already there, so the first
    // text is cut before creation. A maxChars of zero or less means no limit.
    if (setup.kind == ControlKind::editField && setup.maxChars > 0 &&
        text.size() > static_cast<std::size_t>(setup.maxChars)) {
        text.resize(static_cast<std::size_t>(setup.maxChars));
    }
    const std::wstring wide = win32windows::Wide(text);
    // A child window id holds only 16 bits in WM_COMMAND, so 70000 would be passed as 4464. Two
    // controls can share that number, which does no harm here because lookups use the HWND or the
    // full id.
    HWND hwnd = CreateWindowExW(kind.exStyle, kind.name, wide.c_str(), WS_CHILD | WS_VISIBLE | kind.style,
                                setup.rect.left, setup.rect.top, setup.rect.right - setup.rect.left,
                                setup.rect.bottom - setup.rect.top, w->hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(setup.id & 0xFFFF)),
                                GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr) return false;

    auto control = std::make_unique<ToolControl>();
    ToolControl* c = control.get();
    c->window = window;
    c->kind = setup.kind;
    c->id = setup.id;
    c->hwnd = hwnd;
    c->textColour = ColourRef(setup.textArgb);
    c->minimum = setup.minimum;
    // A maximum below the minimum is raised to it: 10 and 5 become 10 and 10, a range with one
    // position.
    c->maximum = std::max(setup.minimum, setup.maximum);
    c->startsGroup = setup.startsGroup;
    c->font = FontFor(setup.font);
    // Zero means no background of its own. Opaque black is 0xFF000000 and so can still be asked
    // for.
    if (setup.backgroundArgb != 0) c->background = CreateSolidBrush(ColourRef(setup.backgroundArgb));
    if (c->font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c->font), FALSE);

    switch (setup.kind) {
        case ControlKind::slider:
            // The range is set without redrawing, and the position last with it, so the slider is
            // drawn once with its final values.
            SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, c->minimum);
            SendMessageW(hwnd, TBM_SETRANGEMAX, FALSE, c->maximum);
            SendMessageW(hwnd, TBM_SETPOS, TRUE, c->minimum);
            break;
        case ControlKind::editField:
            if (setup.maxChars > 0) SendMessageW(hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(setup.maxChars), 0);
            break;
        default: break;
    }
    // From here on the control's keys are offered to the window first. The pointer stays good
    // after the move below, which moves the unique_ptr and not the object.
    SetWindowSubclass(hwnd, ControlSubclass, kKeySubclass, reinterpret_cast<DWORD_PTR>(c));
    w->controls.push_back(std::move(control));
    return true;
}

// --- setting and reading (the messages below send no notification back) ---

void SetControlText(WindowHandle window, int32_t id, std::u16string_view text) {
    ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    SetWindowTextW(c->hwnd, win32windows::Wide(text).c_str());
    // Controls fill their own background (with the client's picture), so a shorter text
    // leaves nothing of the longer one behind.
    InvalidateRect(c->hwnd, nullptr, TRUE);
}

// Returns an empty string both for a control that is not found and for one without text.
std::u16string ControlText(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return {};
    const int length = GetWindowTextLengthW(c->hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(c->hwnd, text.data(), length + 1);
    return win32windows::FromWide(text.data(), static_cast<std::size_t>(std::max(got, 0)));
}

void SetSliderPosition(WindowHandle window, int32_t id, int32_t position) {
    const ToolControl* c = LiveControl(window, id);
    if (c == nullptr || c->kind != ControlKind::slider) return;
    // An out-of-range position goes to the nearest end: with a range of 0 to 100, 130 becomes 100.
    SendMessageW(c->hwnd, TBM_SETPOS, TRUE, std::clamp(position, c->minimum, c->maximum));
}

int32_t SliderPosition(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    // Zero also stands for a missing control or one of another kind, even if the slider's range
    // does not include it.
    return (c != nullptr && c->kind == ControlKind::slider) ? TrackPosition(c) : 0;
}

void SetChecked(WindowHandle window, int32_t id, bool checked) {
    ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    // Checking a radio button clears the others in its group; unchecking one touches only that
    // button and can leave the group with no choice.
    if (c->kind == ControlKind::radioButton && checked) {
        SelectRadio(LiveTool(window), c);
    } else if (c->kind == ControlKind::radioButton || c->kind == ControlKind::checkBox) {
        SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool IsChecked(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    return c != nullptr && (c->kind == ControlKind::checkBox || c->kind == ControlKind::radioButton) &&
           SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

namespace {

// Adds the kind check to LiveControl, so that list messages are not sent to another sort of
// control, where the same numbers could mean something else.
const ToolControl* LiveList(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    return c != nullptr && c->kind == ControlKind::listBox ? c : nullptr;
}

int32_t ListCount(const ToolControl* c) {
    const LRESULT count = SendMessageW(c->hwnd, LB_GETCOUNT, 0, 0);
    // LB_ERR is -1; turning it into 0 makes index checks fail and loops run zero times.
    return count == LB_ERR ? 0 : static_cast<int32_t>(count);
}

}  // namespace

void ClearListItems(WindowHandle window, int32_t id) {
    if (const ToolControl* c = LiveList(window, id)) SendMessageW(c->hwnd, LB_RESETCONTENT, 0, 0);
}

// Returns the new entry's index, or -1 if the list is missing or cannot store the text.
int32_t AddListItem(WindowHandle window, int32_t id, std::u16string_view text, int64_t itemData) {
    const ToolControl* c = LiveList(window, id);
    if (c == nullptr) return -1;
    const std::wstring wide = win32windows::Wide(text);
    // The list is not sorted, so each entry goes to the end.
    const LRESULT index = SendMessageW(c->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (index == LB_ERR || index == LB_ERRSPACE) return -1;
    // The data is attached in a second step because LB_ADDSTRING takes only the text; the index it
    // returned says which entry to use.
    SendMessageW(c->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(itemData));
    return static_cast<int32_t>(index);
}

void SelectListItem(WindowHandle window, int32_t id, int32_t index) {
    const ToolControl* c = LiveList(window, id);
    if (c == nullptr) return;
    const bool inRange = index >= 0 && index < ListCount(c);
    // Selecting -1 removes the selection, so an index outside the list clears it rather than
    // leaving the old one.
    SendMessageW(c->hwnd, LB_SETCURSEL, inRange ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
}

int32_t SelectedListItem(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveList(window, id);
    if (c == nullptr) return -1;
    const LRESULT index = SendMessageW(c->hwnd, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int32_t>(index);
}

std::optional<int64_t> ListItemData(WindowHandle window, int32_t id, int32_t index) {
    const ToolControl* c = LiveList(window, id);
    // The index is checked beforehand because LB_GETITEMDATA reports failure as -1, which could
    // equally be data stored with an entry.
    if (c == nullptr || index < 0 || index >= ListCount(c)) return std::nullopt;
    return static_cast<int64_t>(SendMessageW(c->hwnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

std::vector<std::u16string> ListItemTexts(WindowHandle window, int32_t id) {
    std::vector<std::u16string> texts;
    const ToolControl* c = LiveList(window, id);
    if (c == nullptr) return texts;
    const int32_t count = ListCount(c);
    for (int32_t i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(c->hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length == LB_ERR) break;
        // LB_GETTEXT also writes a terminator, which LB_GETTEXTLEN does not count.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT got = SendMessageW(c->hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        // An entry that cannot be read is kept as an empty string, so positions in the result
        // still match list indexes.
        texts.push_back(win32windows::FromWide(text.data(), got == LB_ERR ? 0 : static_cast<std::size_t>(got)));
    }
    return texts;
}

void SetControlEnabled(WindowHandle window, int32_t id, bool enabled) {
    if (const ToolControl* c = LiveControl(window, id)) EnableWindow(c->hwnd, enabled ? TRUE : FALSE);
}

bool IsControlEnabled(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    return c != nullptr && IsWindowEnabled(c->hwnd) != FALSE;
}

void RedrawControl(WindowHandle window, int32_t id) {
    // Only marks the control as invalid, without erasing; a drawn button then gets WM_DRAWITEM and
    // asks the program for its picture again.
    if (const ToolControl* c = LiveControl(window, id)) InvalidateRect(c->hwnd, nullptr, FALSE);
}

void FocusControl(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    SetFocus(c->hwnd);
    // Selects the whole text, so that typing replaces the old value.
    if (c->kind == ControlKind::editField) SendMessageW(c->hwnd, EM_SETSEL, 0, -1);
}

// --- modal runs ---

void RunModal(WindowHandle window, const std::function<bool()>& finished) {
    NativeWindow* w = LiveTool(window);
    if (w == nullptr) return;
    const NativeWindow* owner = win32windows::LiveWindow(w->owner);
    HWND ownerHwnd = owner != nullptr ? owner->hwnd : nullptr;
    // A run inside another run over the same owner leaves it disabled for the outer one.
    const bool ownerWasEnabled = ownerHwnd != nullptr && EnableWindow(ownerHwnd, FALSE) == FALSE;
    MSG message{};
    while (!finished() && LiveTool(window) != nullptr && !win32windows::QuitRequested()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // The outer loop must see the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // The dialog's keyboard handling first: Tab moves the focus through the controls.
        if (const NativeWindow* live = LiveTool(window);
            live != nullptr && IsDialogMessageW(live->hwnd, &message) != FALSE) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (ownerHwnd != nullptr && IsWindow(ownerHwnd) != FALSE) {
        if (ownerWasEnabled) EnableWindow(ownerHwnd, TRUE);
        SetForegroundWindow(ownerHwnd);
    }
}

}  // namespace quillmark::platform

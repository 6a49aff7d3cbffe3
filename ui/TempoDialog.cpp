// The tempo entry dialog: its controls, its two drawn buttons, and the rule for what may be
// confirmed. Sections: the entry rule · layout · the run's state and events · the entry point.

#include "ui/TempoDialog.h"

#include <cstdio>
#include <string>
#include <variant>

#include "platform/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/ToolWindow.h"
#include "ui/ToolWindowLook.h"
#include "ui/UiPart.h"

namespace quillmark {

// --- the entry rule ---

std::optional<double> ParseBpmEntry(std::u16string_view text) {
    // Only spaces and tabs count as blanks; any other character around the number fails the digit
    // test.
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Three digits are the most an accepted tempo has; a leading zero would hide how many.
    if (text.empty() || text.size() > 3 || text.front() == u'0') return std::nullopt;
    int value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // At most three digits get here, so the value cannot overflow; "120" builds up as 1, 12,
        // 120.
        value = value * 10 + (c - u'0');
    }
    const double bpm = value;
    // Both limits are accepted: 40 and 240 pass, 39 and 241 do not.
    if (bpm < kLowestTypedBpm || bpm > kHighestTypedBpm) return std::nullopt;
    return bpm;
}

namespace {

using platform::ControlKind;
using platform::ControlSetup;
using platform::WindowHandle;

// --- layout ---

constexpr std::u16string_view kCaption = u"Set Tempo";
// The size with the frame; CentredWindowSetup takes the frame allowance off to get the client
// area.
constexpr platform::PixelSize kOuterSize{324, 210};
// More than the three digits ParseBpmEntry accepts, so a longer number can be typed but is refused
// on confirming.
constexpr int32_t kMaxEntryChars = 6;

constexpr platform::ControlFont kHeadingFont{"Segoe UI", 19.0, 600};
constexpr platform::ControlFont kBodyFont{"Segoe UI", 16.0, 400};
constexpr uint32_t kEditBackground = 0xFF2A2824;  // RGB(42, 40, 36)
constexpr uint32_t kEditLettering = 0xFFF5EBD2;   // RGB(245, 235, 210)

// The look of a button at rest; the draw handler copies it and changes only the fill while
// pressed.
constexpr FlatButtonLook kButtonLook{0xFF413D36, 0xFFD6912D, kToolLettering, kBodyFont};
constexpr uint32_t kPressedButtonFill = 0xFF534C3F;  // RGB(83, 76, 63)

constexpr std::u16string_view kInvalidText = u"Please enter a BPM value between 40 and 240.";
constexpr std::u16string_view kInvalidCaption = u"Invalid BPM";

// Shows the tempo as a whole number: 97.6 appears as 98, and that is what confirming the untouched
// field returns.
std::u16string ShownTempo(double bpm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", bpm);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

void BuildControls(WindowHandle window, double initialBpm) {
    platform::AddControl(window, MakeControl(ControlKind::staticText, 3104, Box(20, 17, 250, 24), u"ENTER TEMPO BPM",
                                         kHeadingFont, kToolLettering));
    platform::AddControl(window, MakeControl(ControlKind::staticText, 3105, Box(20, 43, 250, 20),
                                         u"Allowed range: 40 - 240 BPM", kBodyFont, kToolLettering));
    // Kept in a local until the control has been added, because MakeControl takes only a view of
    // the text.
    const std::u16string shown = ShownTempo(initialBpm);
    ControlSetup edit = MakeControl(ControlKind::editField, kBpmEditId, Box(20, 70, 264, 32), shown, kHeadingFont, kEditLettering);
    edit.backgroundArgb = kEditBackground;
    edit.maxChars = kMaxEntryChars;
    // Limits what can be typed; Confirm still puts the text through ParseBpmEntry, which checks
    // length and range.
    edit.digitsOnly = true;
    platform::AddControl(window, edit);
    platform::AddControl(window, MakeControl(ControlKind::drawnButton, kBpmOkId, Box(46, 120, 92, 32), u"OK", kBodyFont, kToolLettering));
    platform::AddControl(window,
                         MakeControl(ControlKind::drawnButton, kBpmCancelId, Box(166, 120, 92, 32), u"CANCEL", kBodyFont, kToolLettering));
    platform::FocusControl(window, kBpmEditId);
}

}  // namespace

// --- the run's state and events ---

// Lives on the stack of the dialog's run; its UI points at it meanwhile (bpmEdit).
struct BpmEditState {
    std::optional<double> result;
    bool done = false;
    platform::WindowHandle window = nullptr;
    // Let go of by CancelBpmEditDialog: the UI may be gone by the time the run returns.
    UiPart* ui = nullptr;
};

namespace {

void Confirm(BpmEditState& running, WindowHandle window) {
    const std::optional<double> bpm = ParseBpmEntry(platform::ControlText(window, kBpmEditId));
    if (!bpm) {
        platform::ShowMessageBox(window, kInvalidText, kInvalidCaption, platform::MessageBoxIcon::Warning);
        platform::FocusControl(window, kBpmEditId);
        return;
    }
    running.result = bpm;
    running.done = true;
    platform::DestroyWindowNow(window);
}

void Cancel(BpmEditState& running, WindowHandle window) {
    running.done = true;
    platform::DestroyWindowNow(window);
}

struct Events {
    BpmEditState& running;
    WindowHandle window;

    bool operator()(const platform::ControlCommandEvent& e) const {
        if (e.id == kBpmOkId) Confirm(running, window);
        if (e.id == kBpmCancelId) Cancel(running, window);
        return true;
    }
    bool operator()(const platform::SliderMovedEvent&) const { return false; }
    bool operator()(const platform::DrawButtonEvent& e) const {
        FlatButtonLook look = kButtonLook;
        if (e.pressed) look.fill = kPressedButtonFill;
        DrawFlatButton(e.canvas, e.size, e.id == kBpmOkId ? u"OK" : u"CANCEL", look);
        return true;
    }
    bool operator()(const platform::ToolPaintEvent& e) const {
        PaintToolBackground(e.canvas, e.client);
        return true;
    }
    bool operator()(const platform::ListActivatedEvent&) const { return false; }
    bool operator()(const platform::ToolKeyEvent& e) const {
        if (e.keyCode == platform::kKeyEnter) {
            Confirm(running, window);
            return true;
        }
        if (e.keyCode == platform::kKeyEscape) {
            Cancel(running, window);
            return true;
        }
        return false;
    }
    bool operator()(const platform::ToolCloseEvent&) const {
        Cancel(running, window);
        return true;
    }
    bool operator()(const platform::ToolDestroyEvent&) const {
        // However it went (also with its owner), the run is over.
        running.done = true;
        return true;
    }
};

bool HandleBpmEvent(void* context, WindowHandle window, const platform::ToolWindowEvent& event) {
    BpmEditState* running = static_cast<UiPart*>(context)->bpmEdit;
    if (running == nullptr) return false;
    return std::visit(Events{*running, window}, event);
}

}  // namespace

// --- the entry point ---

std::optional<double> ShowBpmEditDialog(UiPart& ui, WindowHandle owner, double currentBpm) {
    // One dialog at a time: its owner takes no input meanwhile.
    if (ui.bpmEdit != nullptr) return std::nullopt;
    platform::ToolWindowSetup setup = CentredWindowSetup(owner, kCaption, kOuterSize, &HandleBpmEvent, &ui);
    setup.topmost = true;

    BpmEditState state;
    state.ui = &ui;
    ui.bpmEdit = &state;
    const WindowHandle window = platform::CreateToolWindow(setup);
    if (window == nullptr) {
        ui.bpmEdit = nullptr;
        return std::nullopt;
    }
    state.window = window;
    BuildControls(window, currentBpm);
    platform::ShowToolWindow(window);
    platform::FocusControl(window, kBpmEditId);
    platform::RunModal(window, [&state] { return state.done; });
    // A run left by a quit of the program leaves no dialog behind.
    if (platform::WindowExists(window)) platform::DestroyWindowNow(window);
    if (state.ui != nullptr) state.ui->bpmEdit = nullptr;
    return state.result;
}

void CancelBpmEditDialog(UiPart& ui) {
    BpmEditState* running = ui.bpmEdit;
    if (running == nullptr || running->window == nullptr) return;
    Cancel(*running, running->window);
    // The window has gone, so nothing of the run reaches this UI again: it may go before the
    // run's loop returns.
    running->ui = nullptr;
    ui.bpmEdit = nullptr;
}

}  // namespace quillmark

// platform/ToolWindow.h for tests, over the headless window records. GUI thread only, like
// the real thing. Every event goes to the dispatch with no record held across the call: the
// dispatch may add controls, make windows or destroy this one.

#include "platform/headless/HeadlessToolWindow.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/MainWindow.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark::platform {

namespace {

// One tool window as a test sees it. The record outlives the window: title, owner and showCount
// stay readable after destruction, while whatever goes through LiveRecord treats a destroyed
// record as absent.
struct ToolRecord {
    std::u16string title;
    WindowHandle owner = nullptr;
    ToolWindowDispatch dispatch = nullptr;
    void* context = nullptr;
    bool visible = false;
    bool destroyed = false;
    int showCount = 0;
    std::vector<headless::RecordedControl> controls;
};

// Entries in records are never erased, only marked destroyed, so a ToolRecord pointer stays valid
// memory even after its window goes. The order list also keeps destroyed handles, which
// LiveToolWindows filters out.
struct ToolWindows {
    std::map<WindowHandle, std::unique_ptr<ToolRecord>> records;  // handles are never reused
    std::vector<WindowHandle> order;
    headless::ModalScript script;
    int modalRuns = 0;
    std::set<WindowHandle> inputTaken;
    std::map<WindowHandle, int> reactivations;
};

ToolWindows& State() {
    static ToolWindows state;
    return state;
}

// Both checks are needed. The destroyed flag is set as soon as the tool window's destroy event has
// been handled, slightly before the window record is marked gone, and WindowExists covers a handle
// the window records no longer know. WindowExists takes the lock in HeadlessWindow.cpp, so this
// must not run while that lock is held.
ToolRecord* LiveRecord(WindowHandle window) {
    auto it = State().records.find(window);
    if (it == State().records.end() || it->second->destroyed || !WindowExists(window)) return nullptr;
    return it->second.get();
}

// The pointer leads into the controls vector, and AddControl may reallocate that vector. Use it
// only until the next dispatch call, then look the control up again. A null record is accepted so
// that a lookup can be chained straight onto LiveRecord.
headless::RecordedControl* FindIn(ToolRecord* record, int32_t id) {
    if (record == nullptr) return nullptr;
    for (headless::RecordedControl& c : record->controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

headless::RecordedControl* LiveControl(WindowHandle window, int32_t id) { return FindIn(LiveRecord(window), id); }

// Hands the event to the window's dispatch and returns its answer. A window that is gone or has no
// dispatch answers false, the same as an event not taken. Nothing is read from the record after
// the call, because the handler may have destroyed the window.
bool Deliver(WindowHandle window, const ToolWindowEvent& event) {
    ToolRecord* record = LiveRecord(window);
    if (record == nullptr || record->dispatch == nullptr) return false;
    return record->dispatch(record->context, window, event);
}

// The window record's own events: only its destruction concerns a tool window.
bool ForwardWindowEvent(void*, WindowHandle window, const MainWindowEvent& event) {
    // Size events sent by MoveWindowTo also arrive here and are answered as not taken.
    if (!std::holds_alternative<DestroyEvent>(event)) return false;
    auto it = State().records.find(window);
    if (it == State().records.end() || it->second->destroyed) return false;
    const ToolWindowDispatch dispatch = it->second->dispatch;
    // The record is still live during this call, so the handler can read its controls one last
    // time, for example with ControlText.
    if (dispatch != nullptr) dispatch(it->second->context, window, ToolDestroyEvent{});
    // Looked up afresh after the handler has run. The entry must still be there, which holds
    // because ResetToolWindows marks records destroyed and does not erase them.
    it = State().records.find(window);
    it->second->destroyed = true;
    it->second->visible = false;
    return true;
}

// Typing and pasting: what the field keeps of the text given.
void InsertText(headless::RecordedControl& field, std::u16string_view text, bool filterDigits) {
    // Selected text is removed before the limit is checked, so the limit then counts only the new
    // characters.
    if (field.wholeTextSelected) field.text.clear();
    field.wholeTextSelected = false;
    for (const char16_t c : text) {
        // A refused character is skipped and the rest still tried, while a full field ends the
        // loop. With digitsOnly, a limit of 3 and the text "12", typing "a34" skips the a, appends
        // 3 and stops at 4, leaving "123". A limit of 0 or less means no limit, and length is
        // counted in UTF-16 units.
        if (filterDigits && field.digitsOnly && (c < u'0' || c > u'9')) continue;
        if (field.maxChars > 0 && static_cast<int32_t>(field.text.size()) >= field.maxChars) break;
        field.text.push_back(c);
    }
}

// The radio buttons of c's group: from the nearest one at or before it that starts a group
// to the next that starts one.
void SelectRadio(ToolRecord& record, int32_t id) {
    auto& all = record.controls;
    const auto at = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == id; });
    if (at == all.end() || at->kind != ControlKind::radioButton) return;
    // Walks back to the group's first button, or to the start of the list if no earlier button
    // starts a group. With radio buttons 1 (starts a group), 2, 3 (starts a group) and 4,
    // selecting 4 stops at 3, so 3 is cleared, 4 is checked, and 1 and 2 keep their state.
    auto first = at;
    while (first != all.begin() && !(first->kind == ControlKind::radioButton && first->startsGroup)) --first;
    for (auto c = first; c != all.end(); ++c) {
        // Other kinds of control between the buttons are passed over without ending the group.
        if (c->kind != ControlKind::radioButton) continue;
        // The first button is exempt, as its own startsGroup mark would otherwise end the loop at
        // once.
        if (c != first && c->startsGroup) break;
        c->checked = c == at;
    }
}

// Checks the kind as well as the id, so the list functions treat any other control as missing.
headless::RecordedControl* LiveList(WindowHandle window, int32_t id) {
    headless::RecordedControl* c = LiveControl(window, id);
    return c != nullptr && c->kind == ControlKind::listBox ? c : nullptr;
}

// Shared by TypeText and PasteText, which differ only in the digit filter. True means the edit
// field was found, even if every character was refused.
bool EnterText(WindowHandle window, int32_t id, std::u16string_view text, bool filterDigits) {
    headless::RecordedControl* field = LiveControl(window, id);
    if (field == nullptr || field->kind != ControlKind::editField) return false;
    InsertText(*field, text, filterDigits);
    return true;
}

}  // namespace

// --- platform/ToolWindow.h ---

WindowHandle CreateToolWindow(const ToolWindowSetup& setup) {
    // Refused before any window is made, so a failed call leaves nothing behind.
    if (setup.client.width < 1 || setup.client.height < 1) return nullptr;
    const WindowHandle window = headless::CreateHeadlessWindow(
        PixelRect{setup.left, setup.top, setup.left + setup.client.width, setup.top + setup.client.height});
    auto record = std::make_unique<ToolRecord>();
    record->title = std::u16string(setup.title);
    record->owner = setup.owner;
    record->dispatch = setup.dispatch;
    record->context = setup.context;
    State().records[window] = std::move(record);
    State().order.push_back(window);
    // The window record calls ForwardWindowEvent, which finds the tool record by handle and so
    // needs no context. The caller's own dispatch and context stay in the tool record and are
    // reached through Deliver or ForwardWindowEvent. The window starts hidden, and no event is
    // sent for its creation.
    headless::SetWindowDispatch(window, &ForwardWindowEvent, nullptr);
    return window;
}

void ShowToolWindow(WindowHandle window) {
    if (ToolRecord* record = LiveRecord(window)) {
        record->visible = true;
        // Counts every call on a live window, including one that is already visible.
        ++record->showCount;
    }
}

void HideToolWindow(WindowHandle window) {
    if (ToolRecord* record = LiveRecord(window)) record->visible = false;
}

bool ToolWindowVisible(WindowHandle window) {
    const ToolRecord* record = LiveRecord(window);
    return record != nullptr && record->visible;
}

bool AddControl(WindowHandle window, const ControlSetup& setup) {
    ToolRecord* record = LiveRecord(window);
    // Ids must be unique within a window, because every lookup takes the first match and a second
    // control with the same id could never be reached.
    if (record == nullptr || FindIn(record, setup.id) != nullptr) return false;
    headless::RecordedControl c;
    c.kind = setup.kind;
    c.id = setup.id;
    c.rect = setup.rect;
    c.text = std::u16string(setup.text);
    c.fontFamily = std::string(setup.font.family);
    c.fontPixelSize = setup.font.pixelSize;
    c.fontWeight = setup.font.weight;
    c.textArgb = setup.textArgb;
    c.backgroundArgb = setup.backgroundArgb;
    c.minimum = setup.minimum;
    // Keeps maximum at or above minimum, which std::clamp requires in the slider functions. A
    // setup with minimum 10 and maximum 5 becomes 10 to 10.
    c.maximum = std::max(setup.minimum, setup.maximum);
    c.position = c.minimum;
    c.maxChars = setup.maxChars;
    c.digitsOnly = setup.digitsOnly;
    c.sunkenEdge = setup.sunkenEdge;
    c.startsGroup = setup.startsGroup;
    // Only an edit field's starting text is cut to the limit; other kinds keep their text whole.
    if (c.kind == ControlKind::editField && c.maxChars > 0 && static_cast<int32_t>(c.text.size()) > c.maxChars) {
        c.text.resize(static_cast<std::size_t>(c.maxChars));
    }
    record->controls.push_back(std::move(c));
    return true;
}

// Text set by the program replaces the old text as given, without the limit or digit filter that
// InsertText applies. Dropping the selection makes later typing append to the new text.
void SetControlText(WindowHandle window, int32_t id, std::u16string_view text) {
    if (headless::RecordedControl* c = LiveControl(window, id)) {
        c->text = std::u16string(text);
        c->wholeTextSelected = false;
    }
}

// A missing control and an empty one both give an empty string.
std::u16string ControlText(WindowHandle window, int32_t id) {
    const headless::RecordedControl* c = LiveControl(window, id);
    return c != nullptr ? c->text : std::u16string{};
}

// Moves the slider without sending an event; MoveSlider is the user's counterpart, which reports
// the move.
void SetSliderPosition(WindowHandle window, int32_t id, int32_t position) {
    if (headless::RecordedControl* c = LiveControl(window, id)) c->position = std::clamp(position, c->minimum, c->maximum);
}

int32_t SliderPosition(WindowHandle window, int32_t id) {
    const headless::RecordedControl* c = LiveControl(window, id);
    return c != nullptr ? c->position : 0;
}

void SetChecked(WindowHandle window, int32_t id, bool checked) {
    headless::RecordedControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    // Checking a radio button clears the rest of its group. Unchecking one clears only that
    // button, so a group can end up with none checked. No event is sent either way.
    if (c->kind == ControlKind::radioButton && checked) {
        SelectRadio(*LiveRecord(window), id);
    } else {
        c->checked = checked;
    }
}

void ClearListItems(WindowHandle window, int32_t id) {
    if (headless::RecordedControl* c = LiveList(window, id)) {
        c->items.clear();
        // The old index would point past the end of the emptied list.
        c->selected = -1;
    }
}

// Returns the new item's zero-based index, or -1 when there is no such list. The selection does
// not move.
int32_t AddListItem(WindowHandle window, int32_t id, std::u16string_view text, int64_t itemData) {
    headless::RecordedControl* c = LiveList(window, id);
    if (c == nullptr) return -1;
    c->items.push_back({std::u16string(text), itemData});
    return static_cast<int32_t>(c->items.size()) - 1;
}

void SelectListItem(WindowHandle window, int32_t id, int32_t index) {
    headless::RecordedControl* c = LiveList(window, id);
    // An index outside the list clears the selection: with three items, 0 to 2 select and 3 gives
    // -1.
    if (c != nullptr) c->selected = index >= 0 && index < static_cast<int32_t>(c->items.size()) ? index : -1;
}

int32_t SelectedListItem(WindowHandle window, int32_t id) {
    const headless::RecordedControl* c = LiveList(window, id);
    return c != nullptr ? c->selected : -1;
}

std::optional<int64_t> ListItemData(WindowHandle window, int32_t id, int32_t index) {
    const headless::RecordedControl* c = LiveList(window, id);
    // An empty result marks a missing list or entry, which keeps it apart from an item whose data
    // is 0.
    if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->items.size())) return std::nullopt;
    return c->items[static_cast<std::size_t>(index)].data;
}

std::vector<std::u16string> ListItemTexts(WindowHandle window, int32_t id) {
    std::vector<std::u16string> texts;
    if (const headless::RecordedControl* c = LiveList(window, id)) {
        for (const auto& item : c->items) texts.push_back(item.text);
    }
    return texts;
}

bool IsChecked(WindowHandle window, int32_t id) {
    const headless::RecordedControl* c = LiveControl(window, id);
    return c != nullptr && c->checked;
}

void SetControlEnabled(WindowHandle window, int32_t id, bool enabled) {
    if (headless::RecordedControl* c = LiveControl(window, id)) c->enabled = enabled;
}

bool IsControlEnabled(WindowHandle window, int32_t id) {
    const headless::RecordedControl* c = LiveControl(window, id);
    return c != nullptr && c->enabled;
}

void RedrawControl(WindowHandle window, int32_t id) {
    if (headless::RecordedControl* c = LiveControl(window, id)) ++c->redraws;
}

void FocusControl(WindowHandle window, int32_t id) {
    ToolRecord* record = LiveRecord(window);
    // An unknown id leaves the focus where it was.
    if (FindIn(record, id) == nullptr) return;
    for (headless::RecordedControl& c : record->controls) {
        c.focused = c.id == id;
        // Focusing an edit field selects its whole text, so the next typed text replaces it rather
        // than adding to the end.
        if (c.focused) c.wholeTextSelected = c.kind == ControlKind::editField;
    }
}

// Runs without a message loop: the script plays, and then the window is closed in steps if
// finished() still answers false. First the close box gives the dispatch a chance to end the run,
// then the window is destroyed outright. If finished() is already true, the window is left as the
// script left it.
void RunModal(WindowHandle window, const std::function<bool()>& finished) {
    ToolRecord* record = LiveRecord(window);
    if (record == nullptr) return;
    ToolWindows& s = State();
    // Copied now because the script may destroy the window, while the owner is still needed to
    // give its input back at the end.
    const WindowHandle owner = record->owner;
    ++s.modalRuns;
    s.inputTaken.insert(owner);
    if (s.script) s.script(window);
    if (!finished() && LiveRecord(window) != nullptr) headless::PressCloseBox(window);
    // Reached when the close was taken but did not finish the run. DestroyWindowNow does nothing
    // if the window has already gone.
    if (!finished()) DestroyWindowNow(window);
    s.inputTaken.erase(owner);
    ++s.reactivations[owner];
}

// --- platform/headless/HeadlessToolWindow.h ---

namespace headless {

bool ClickListItem(WindowHandle window, int32_t id, int32_t index) {
    RecordedControl* c = LiveList(window, id);
    if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->items.size())) return false;
    c->selected = index;
    return true;
}

bool DoubleClickListItem(WindowHandle window, int32_t id, int32_t index) {
    if (!ClickListItem(window, id, index)) return false;
    // The selection is made first, so the handler already sees the activated entry as selected.
    Deliver(window, ListActivatedEvent{id, index});
    return true;
}

std::vector<WindowHandle> LiveToolWindows() {
    std::vector<WindowHandle> live;
    for (const WindowHandle w : State().order) {
        if (LiveRecord(w) != nullptr) live.push_back(w);
    }
    return live;
}

// Title, owner and show count are read straight from the record, not through LiveRecord, so a test
// can still ask for them after the window is destroyed.
std::u16string ToolWindowTitle(WindowHandle window) {
    auto it = State().records.find(window);
    return it != State().records.end() ? it->second->title : std::u16string{};
}

WindowHandle ToolWindowOwner(WindowHandle window) {
    auto it = State().records.find(window);
    return it != State().records.end() ? it->second->owner : nullptr;
}

int ToolWindowShowCount(WindowHandle window) {
    auto it = State().records.find(window);
    return it != State().records.end() ? it->second->showCount : 0;
}

void ResetToolWindows() {
    ToolWindows& s = State();
    // Marks the windows gone without sending them a destroy event. The records stay in the map
    // because ForwardWindowEvent relies on finding them.
    for (auto& [handle, record] : s.records) record->destroyed = true;
    s.order.clear();
    s.script = nullptr;
    s.modalRuns = 0;
    s.inputTaken.clear();
    s.reactivations.clear();
}

// Returns copies, so the result is a snapshot that later events do not change.
std::vector<RecordedControl> Controls(WindowHandle window) {
    const ToolRecord* record = LiveRecord(window);
    return record != nullptr ? record->controls : std::vector<RecordedControl>{};
}

std::optional<RecordedControl> FindControl(WindowHandle window, int32_t id) {
    const RecordedControl* c = LiveControl(window, id);
    if (c == nullptr) return std::nullopt;
    return *c;
}

bool ClickControl(WindowHandle window, int32_t id) {
    RecordedControl* c = LiveControl(window, id);
    if (c == nullptr || !c->enabled) return false;
    // The state changes before the event goes out, so a handler calling IsChecked reads the new
    // value. Kinds that cannot be clicked answer false and send nothing.
    switch (c->kind) {
        case ControlKind::checkBox: c->checked = !c->checked; break;
        case ControlKind::radioButton: SelectRadio(*LiveRecord(window), id); break;
        case ControlKind::pushButton:
        case ControlKind::drawnButton: break;
        default: return false;
    }
    Deliver(window, ControlCommandEvent{id});
    return true;
}

bool MoveSlider(WindowHandle window, int32_t id, int32_t rawPosition) {
    RecordedControl* c = LiveControl(window, id);
    if (c == nullptr || c->kind != ControlKind::slider) return false;
    // The event carries the clamped value: in a range of 0 to 100, a raw 130 is stored and
    // reported as 100.
    c->position = std::clamp(rawPosition, c->minimum, c->maximum);
    Deliver(window, SliderMovedEvent{id, c->position});
    return true;
}

bool TypeText(WindowHandle window, int32_t id, std::u16string_view text) { return EnterText(window, id, text, true); }
bool PasteText(WindowHandle window, int32_t id, std::u16string_view text) { return EnterText(window, id, text, false); }

bool PressToolKey(WindowHandle window, uint32_t keyCode) { return Deliver(window, ToolKeyEvent{keyCode}); }

bool PressCloseBox(WindowHandle window) {
    if (LiveRecord(window) == nullptr) return false;
    // A dispatch that answers true has taken the close and may keep the window open. The result
    // here says only that there was a window to close, not that it closed.
    if (!Deliver(window, ToolCloseEvent{})) DestroyWindowNow(window);
    return true;
}

CanvasPtr PaintToolWindow(WindowHandle window, int32_t pressedId) {
    if (LiveRecord(window) == nullptr) return nullptr;
    const PixelSize client = ClientSize(window);
    CanvasPtr canvas = CreateCanvas(client.width, client.height);
    Deliver(window, ToolPaintEvent{canvas.get(), client});
    std::vector<RecordedControl> buttons;
    // The buttons are collected after the paint event, so changes made by that handler count. They
    // are copies, because drawing one button may add controls and move the vector. If painting
    // destroyed the window, Controls is empty and no button is drawn.
    for (const RecordedControl& c : Controls(window)) {
        if (c.kind == ControlKind::drawnButton) buttons.push_back(c);
    }
    for (const RecordedControl& b : buttons) {
        // Each button is drawn on a canvas of its own size with its own origin, then placed at its
        // rectangle. A button from left 10 to right 90 gets a face 80 wide, drawn at x 10.
        const PixelSize size{b.rect.right - b.rect.left, b.rect.bottom - b.rect.top};
        CanvasPtr face = CreateCanvas(size.width, size.height);
        Deliver(window, DrawButtonEvent{b.id, face.get(), size, b.id == pressedId});
        DrawImage(canvas.get(), CanvasImage(face.get()),
                  DrawRect{static_cast<double>(b.rect.left), static_cast<double>(b.rect.top),
                           static_cast<double>(size.width), static_cast<double>(size.height)});
    }
    return canvas;
}

// The script stays set for later runs until it is replaced or reset. With an empty one, RunModal
// goes straight on to closing the window.
void SetModalScript(ModalScript script) { State().script = std::move(script); }
int ModalRunCount() { return State().modalRuns; }
bool WindowTakesInput(WindowHandle window) { return State().inputTaken.count(window) == 0; }

int OwnerReactivations(WindowHandle owner) {
    // Uses find because operator[] would add an entry for every owner asked about.
    auto it = State().reactivations.find(owner);
    return it != State().reactivations.end() ? it->second : 0;
}

}  // namespace headless
}  // namespace quillmark::platform

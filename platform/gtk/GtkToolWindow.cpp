// platform/ToolWindow.h on GTK 3: a fixed-size toplevel transient for its owner, holding a
// GtkFixed whose own paint is the program's and whose children are the controls. Fonts and
// colours go to each control through a CSS provider of its own. Sections: records · CSS ·
// lettering that fits · signal handlers · the client · the window · controls · setting and
// reading · modal runs.

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/ToolWindow.h"
#include "platform/cairo/CairoFaces.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/common/Utf16Text.h"
#include "platform/gtk/GtkKeyCodes.h"
#include "platform/gtk/GtkWindowRecord.h"

namespace quillmark::platform {

namespace {

// --- records; never freed, so a late signal still finds what its user data points at ---

struct ToolControl {
    WindowHandle window = nullptr;
    ControlKind kind = ControlKind::staticText;
    int32_t id = 0;
    GtkWidget* widget = nullptr;
    gulong notifyHandler = 0;  // blocked while the program sets the control
    GtkWidget* inner = nullptr;  // the label of a static, the GtkListBox of a list
    std::u16string text;
    std::vector<std::u16string> itemTexts;  // list boxes, row by row
    std::vector<int64_t> itemData;
    int32_t minimum = 0;
    int32_t maximum = 100;
    bool digitsOnly = false;
    // The look as asked for, kept so that a new text can be fitted again.
    std::string fontFamily;
    ControlFont font;
    uint32_t textArgb = 0;
    uint32_t backgroundArgb = 0;
    PixelSize box;
    GtkStyleProvider* style = nullptr;  // the provider in use, on the styled widget
    int pixelSize = 0;                  // the size it sets
};

struct ToolData {
    WindowHandle owner = nullptr;
    ToolWindowDispatch dispatch = nullptr;
    void* context = nullptr;
    std::vector<std::unique_ptr<ToolControl>> controls;
    GtkWidget* radioGroup = nullptr;  // the last radio button, whose group the next joins
    bool gone = false;
};

// Entries are added by CreateToolWindow and not erased, so the ToolControl pointers given to GTK
// as user data stay valid after the window has gone.
std::map<NativeWindow*, std::unique_ptr<ToolData>>& Tools() {
    static std::map<NativeWindow*, std::unique_ptr<ToolData>> tools;
    return tools;
}

// The gate for work on a tool window: null for a dead handle, a window being destroyed, a window
// that is no tool window, or one whose destroy event has been delivered.
ToolData* LiveTool(WindowHandle window) {
    NativeWindow* w = gtkwindows::LiveWindow(window);
    if (w == nullptr || w->destroying) return nullptr;
    auto it = Tools().find(w);
    return (it == Tools().end() || it->second->gone) ? nullptr : it->second.get();
}

// A linear search; AddControl refuses an id already in use, so there is one match at most.
ToolControl* LiveControl(WindowHandle window, int32_t id) {
    ToolData* tool = LiveTool(window);
    if (tool == nullptr) return nullptr;
    for (const auto& c : tool->controls) {
        if (c->id == id) return c.get();
    }
    return nullptr;
}

bool Deliver(WindowHandle window, const ToolWindowEvent& event) {
    ToolData* tool = LiveTool(window);
    if (tool == nullptr || tool->dispatch == nullptr) return false;
    return tool->dispatch(tool->context, window, event);
}

// The record's own events (platform/Window.h's DestroyWindowNow sends them): only the
// destruction concerns a tool window.
bool ForwardWindowEvent(void*, WindowHandle window, const MainWindowEvent& event) {
    if (!std::holds_alternative<DestroyEvent>(event)) return false;
    auto it = Tools().find(window);
    if (it == Tools().end() || it->second->gone) return false;
    if (it->second->dispatch != nullptr) it->second->dispatch(it->second->context, window, ToolDestroyEvent{});
    it->second->gone = true;
    return true;
}

// --- CSS ---

std::string CssColour(uint32_t argb) {
    char text[48];
    // 0x80FF8000 becomes rgba(255,128,0,0.502): alpha is the top byte, scaled to 0..1.
    std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.3f)", (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu,
                  static_cast<double>((argb >> 24) & 0xFFu) / 255.0);
    return text;
}

// Where the look goes: a static's label (not its frame), a list's rows (not their scroller).
GtkWidget* StyledWidget(const ToolControl* c) {
    return c->kind == ControlKind::staticText || c->kind == ControlKind::listBox ? c->inner : c->widget;
}

// The control's look at this pixel size, in place of the one it had. The family is the face
// we ship for the one named (platform/cairo/CairoFaces.h), the generic sans face only where
// even that is missing. The selection keeps the theme's colours: painted like the text
// around it, a selected text could not be told from an unselected one.
void ApplyStyle(ToolControl* c, int pixelSize) {
    std::string css = "*:not(selection) { font-family: \"" + LinuxFace(c->fontFamily) + "\", sans-serif; font-size: " +
                      std::to_string(pixelSize) + "px; font-weight: " + std::to_string(c->font.weight) +
                      "; color: " + CssColour(c->textArgb) + ";";
    if (c->backgroundArgb != 0) {
        css += " background-image: none; background-color: " + CssColour(c->backgroundArgb) + ";";
    }
    css += " }";
    GtkStyleContext* context = gtk_widget_get_style_context(StyledWidget(c));
    if (c->style != nullptr) {
        gtk_style_context_remove_provider(context, c->style);
        g_object_unref(c->style);
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    c->style = GTK_STYLE_PROVIDER(provider);
    c->pixelSize = pixelSize;
}

// --- lettering that fits ---

// Our faces are wider than the ones the boxes were measured for: a text that would overflow
// its box is set a pixel smaller at a time, down to this share of the size asked for.
constexpr double kSmallestFit = 0.7;

// The room the text has in the box: the box less what the control puts round its text (the
// mark of a check box, a button's padding, a frame's edge), found as the difference between
// the control and its label, both measured in the same style.
PixelSize TextRoom(const ToolControl* c, GtkWidget* label) {
    if (label == nullptr || label == c->widget) return c->box;
    gint outer = 0;
    gint inner = 0;
    gint unused = 0;
    gtk_widget_get_preferred_width(c->widget, &unused, &outer);
    gtk_widget_get_preferred_width(label, &unused, &inner);
    const int32_t width = c->box.width - std::max(outer - inner, 0);
    gtk_widget_get_preferred_height(c->widget, &unused, &outer);
    gtk_widget_get_preferred_height(label, &unused, &inner);
    return {width, c->box.height - std::max(outer - inner, 0)};
}

// Pango measures the text in the face, size and weight the style will give it.
bool TextFits(const ToolControl* c, GtkWidget* label, PixelSize room, int pixelSize) {
    const std::string text = Utf16ToUtf8(c->text);
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text.c_str());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, LinuxFace(c->fontFamily).c_str());
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(c->font.weight));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    const bool wraps = c->kind == ControlKind::staticText;
    if (wraps) {
        pango_layout_set_width(layout, std::max(room.width, 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width <= room.width && (!wraps || logical.height <= room.height);
}

GtkWidget* LabelOf(const ToolControl* c) {
    switch (c->kind) {
        case ControlKind::staticText: return c->inner;
        case ControlKind::checkBox:
        case ControlKind::radioButton:
        case ControlKind::pushButton: return gtk_bin_get_child(GTK_BIN(c->widget));
        default: return nullptr;
    }
}

// The widgets' sizes answer for their style only once the toolkit has worked it out, which
// it does later: the fit is made again whenever it has (and when the text changes), and a new
// size is set only when the fit comes out different, which ends the round.
void FitLettering(ToolControl* c) {
    GtkWidget* label = LabelOf(c);
    int size = static_cast<int>(std::lround(c->font.pixelSize));
    if (label != nullptr && !c->text.empty()) {
        // Measured without the box's own size request, which would answer for any text.
        gtk_widget_set_size_request(c->widget, -1, -1);
        const PixelSize room = TextRoom(c, label);
        gtk_widget_set_size_request(c->widget, c->box.width, c->box.height);
        const int smallest = std::max(1, static_cast<int>(std::lround(c->font.pixelSize * kSmallestFit)));
        while (size > smallest && !TextFits(c, label, room, size)) --size;
    }
    if (size != c->pixelSize) ApplyStyle(c, size);
}

void OnStyleUpdated(GtkWidget*, gpointer data) {
    auto* c = static_cast<ToolControl*>(data);
    if (LiveControl(c->window, c->id) == c) FitLettering(c);
}

// --- signal handlers ---

NativeWindow* LiveRecord(gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    return (w->live && !w->destroying) ? w : nullptr;
}

gboolean OnClientDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    NativeWindow* w = LiveRecord(data);
    if (w == nullptr) return FALSE;
    CanvasPtr canvas = CanvasOnContext(cr);
    Deliver(w, ToolPaintEvent{canvas.get(), {gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)}});
    return FALSE;  // the controls are drawn over it
}

// Runs on the toplevel before GTK passes the key to the focused control, so a key the program
// reports as handled does not reach an edit field or button.
gboolean OnToolKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    NativeWindow* w = LiveRecord(data);
    if (w == nullptr) return FALSE;
    return Deliver(w, ToolKeyEvent{gtkkeys::VirtualKeyFor(event->keyval)}) ? TRUE : FALSE;
}

gboolean OnToolConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    // Keeps the recorded rectangle in step with the real window; AskForText centres its dialog on
    // it when this window is the owner.
    if (NativeWindow* w = LiveRecord(data)) w->screenRect = {event->x, event->y, event->x + event->width, event->y + event->height};
    return FALSE;
}

gboolean OnToolDelete(GtkWidget*, GdkEvent*, gpointer data) {
    NativeWindow* w = LiveRecord(data);
    // The program may answer the close request itself by returning true; false leaves the
    // destruction to this line.
    if (w != nullptr && !Deliver(w, ToolCloseEvent{})) DestroyWindowNow(w);
    return TRUE;  // the window goes only through DestroyWindowNow
}

void OnClicked(GtkButton*, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    // The pointer comparison drops a signal that comes while the control is not, or no longer, in
    // a live window's list.
    if (LiveControl(c->window, c->id) == c) Deliver(c->window, ControlCommandEvent{c->id});
}

void OnToggled(GtkToggleButton*, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    if (LiveControl(c->window, c->id) == c) Deliver(c->window, ControlCommandEvent{c->id});
}

// A click, not a toggle: a click on the button already selected toggles nothing, and the user
// still pressed it. The one a click unselects is clicked too; only the selected one reports.
void OnRadioClicked(GtkButton* button, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) == FALSE) return;
    if (LiveControl(c->window, c->id) == c) Deliver(c->window, ControlCommandEvent{c->id});
}

// Single-click activation is switched off in AddControl, so this comes from a double click or the
// keyboard, not from selecting a row.
void OnRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    if (LiveControl(c->window, c->id) == c) Deliver(c->window, ListActivatedEvent{c->id, gtk_list_box_row_get_index(row)});
}

// A sunken frame round the widget, as the classic desktop's client edge.
GtkWidget* Sunken(GtkWidget* widget) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), widget);
    gtk_widget_show(widget);
    return frame;
}

// Rounds to the nearest whole step, so 41.6 reads as 42. std::clamp needs minimum <= maximum,
// which AddControl ensures.
int32_t RangePosition(const ToolControl* c) {
    const double value = gtk_range_get_value(GTK_RANGE(c->widget));
    return std::clamp(static_cast<int32_t>(std::lround(value)), c->minimum, c->maximum);
}

void OnValueChanged(GtkRange*, gpointer data) {
    auto* c = static_cast<ToolControl*>(data);
    if (LiveControl(c->window, c->id) != c) return;
    Deliver(c->window, SliderMovedEvent{c->id, RangePosition(c)});
}

// The button stays a real GtkButton for clicks and focus, while the program paints its face from
// the size and the pressed state given here.
gboolean OnButtonDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    if (LiveControl(c->window, c->id) != c) return TRUE;
    CanvasPtr canvas = CanvasOnContext(cr);
    const bool pressed = (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_ACTIVE) != 0;
    Deliver(c->window, DrawButtonEvent{c->id, canvas.get(),
                                       {gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)},
                                       pressed});
    return TRUE;  // nothing of the theme's button under or over it
}

// Typed characters that are not digits are refused one by one; pasted text passes and is
// judged by whoever reads the field, as on the desktop's own digit fields.
void OnInsertText(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer data) {
    const auto* c = static_cast<const ToolControl*>(data);
    if (!c->digitsOnly) return;
    const std::size_t bytes = length < 0 ? std::char_traits<char>::length(text) : static_cast<std::size_t>(length);
    // Counts characters, not bytes: a typed "é" is two bytes but one character and is refused,
    // while a pasted "12a" is three and passes.
    if (g_utf8_strlen(text, static_cast<gssize>(bytes)) != 1 || (text[0] >= '0' && text[0] <= '9')) return;
    // Stopping the emission keeps the entry's default handler, which does the inserting, from
    // running.
    g_signal_stop_emission_by_name(editable, "insert-text");
    gtk_widget_error_bell(GTK_WIDGET(editable));
}

// --- the client ---

// A GtkFixed asks for the room its children would like, and a label that wraps would like
// the height of its text wrapped at one character: the window would grow with the text.
// The client asks for its own size and nothing else; each control is still given the room
// it asks for at its place.
struct ToolClient {
    GtkFixed parent;
};
struct ToolClientClass {
    GtkFixedClass parent_class;
};
G_DEFINE_TYPE(ToolClient, tool_client, GTK_TYPE_FIXED)

void ToolClientWidth(GtkWidget* widget, gint* minimum, gint* natural) {
    gint width = 0;
    gtk_widget_get_size_request(widget, &width, nullptr);
    *minimum = *natural = std::max(width, 1);
}

void ToolClientHeight(GtkWidget* widget, gint* minimum, gint* natural) {
    gint height = 0;
    gtk_widget_get_size_request(widget, nullptr, &height);
    *minimum = *natural = std::max(height, 1);
}

GtkSizeRequestMode ToolClientRequestMode(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void tool_client_class_init(ToolClientClass* type) {
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
    widget->get_preferred_width = ToolClientWidth;
    widget->get_preferred_height = ToolClientHeight;
    widget->get_request_mode = ToolClientRequestMode;
}

void tool_client_init(ToolClient*) {}

}  // namespace

// --- the window ---

WindowHandle CreateToolWindow(const ToolWindowSetup& setup) {
    if (setup.client.width < 1 || setup.client.height < 1 || gdk_display_get_default() == nullptr) return nullptr;
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (toplevel == nullptr) return nullptr;
    NativeWindow* w = gtkwindows::NewWindowRecord();
    w->toplevel = toplevel;
    w->dispatch = &ForwardWindowEvent;
    w->screenRect = {setup.left, setup.top, setup.left + setup.client.width, setup.top + setup.client.height};
    auto tool = std::make_unique<ToolData>();
    tool->owner = setup.owner;
    tool->dispatch = setup.dispatch;
    tool->context = setup.context;
    Tools()[w] = std::move(tool);

    GtkWindow* window = GTK_WINDOW(toplevel);
    gtk_window_set_title(window, Utf16ToUtf8(setup.title).c_str());
    gtk_window_set_resizable(window, FALSE);
    // Window managers offer no minimise button on dialogs and utility windows.
    gtk_window_set_type_hint(window, setup.minimiseBox ? GDK_WINDOW_TYPE_HINT_NORMAL : GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    if (setup.topmost) gtk_window_set_keep_above(window, TRUE);
    if (NativeWindow* owner = gtkwindows::LiveWindow(setup.owner)) {
        gtk_window_set_transient_for(window, GTK_WINDOW(owner->toplevel));
        gtk_window_set_destroy_with_parent(window, TRUE);
    }
    gtk_window_move(window, setup.left, setup.top);
    gtk_widget_set_app_paintable(toplevel, TRUE);

    w->area = GTK_WIDGET(g_object_new(tool_client_get_type(), nullptr));
    gtk_widget_set_size_request(w->area, setup.client.width, setup.client.height);
    gtk_container_add(GTK_CONTAINER(toplevel), w->area);

    g_signal_connect(w->area, "draw", G_CALLBACK(OnClientDraw), w);
    g_signal_connect(toplevel, "key-press-event", G_CALLBACK(OnToolKeyPress), w);
    g_signal_connect(toplevel, "configure-event", G_CALLBACK(OnToolConfigure), w);
    g_signal_connect(toplevel, "delete-event", G_CALLBACK(OnToolDelete), w);
    g_signal_connect(toplevel, "destroy", G_CALLBACK(gtkwindows::OnToolkitDestroy), w);
    return w;
}

void ShowToolWindow(WindowHandle window) {
    if (LiveTool(window) == nullptr) return;
    GtkWindow* toplevel = GTK_WINDOW(window->toplevel);
    gtk_widget_show_all(window->toplevel);
    gtk_window_deiconify(toplevel);
    gtk_window_present(toplevel);
}

void HideToolWindow(WindowHandle window) {
    if (LiveTool(window) != nullptr) gtk_widget_hide(window->toplevel);
}

bool ToolWindowVisible(WindowHandle window) {
    return LiveTool(window) != nullptr && gtk_widget_get_visible(window->toplevel);
}

// --- controls ---

bool AddControl(WindowHandle window, const ControlSetup& setup) {
    ToolData* tool = LiveTool(window);
    if (tool == nullptr || LiveControl(window, setup.id) != nullptr) return false;
    auto control = std::make_unique<ToolControl>();
    ToolControl* c = control.get();
    c->window = window;
    c->kind = setup.kind;
    c->id = setup.id;
    c->text = std::u16string(setup.text);
    c->minimum = setup.minimum;
    c->maximum = std::max(setup.minimum, setup.maximum);
    c->digitsOnly = setup.digitsOnly;
    c->fontFamily = std::string(setup.font.family);
    c->font = setup.font;
    c->textArgb = setup.textArgb;
    c->backgroundArgb = setup.backgroundArgb;
    c->box = {setup.rect.right - setup.rect.left, setup.rect.bottom - setup.rect.top};
    const std::string text = Utf16ToUtf8(setup.text);

    switch (setup.kind) {
        case ControlKind::staticText:
            c->inner = gtk_label_new(text.c_str());
            gtk_label_set_xalign(GTK_LABEL(c->inner), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(c->inner), setup.sunkenEdge ? 0.5f : 0.0f);
            // Wrapped within the given width: a narrow natural width lets the size set below rule.
            gtk_label_set_line_wrap(GTK_LABEL(c->inner), TRUE);
            gtk_label_set_max_width_chars(GTK_LABEL(c->inner), 1);
            if (setup.sunkenEdge) {
                gtk_widget_set_margin_start(c->inner, 4);
                gtk_widget_set_margin_end(c->inner, 4);
            }
            c->widget = setup.sunkenEdge ? Sunken(c->inner) : c->inner;
            break;
        case ControlKind::listBox: {
            c->inner = gtk_list_box_new();
            gtk_list_box_set_selection_mode(GTK_LIST_BOX(c->inner), GTK_SELECTION_SINGLE);
            gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(c->inner), FALSE);
            g_signal_connect(c->inner, "row-activated", G_CALLBACK(OnRowActivated), c);
            c->widget = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(c->widget), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(c->widget),
                                                setup.sunkenEdge ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
            gtk_container_add(GTK_CONTAINER(c->widget), c->inner);
            gtk_widget_show(c->inner);
            break;
        }
        case ControlKind::radioButton:
            c->widget = gtk_radio_button_new_with_label_from_widget(
                setup.startsGroup || tool->radioGroup == nullptr ? nullptr : GTK_RADIO_BUTTON(tool->radioGroup),
                text.c_str());
            tool->radioGroup = c->widget;
            c->notifyHandler = g_signal_connect(c->widget, "clicked", G_CALLBACK(OnRadioClicked), c);
            break;
        case ControlKind::checkBox:
            c->widget = gtk_check_button_new_with_label(text.c_str());
            c->notifyHandler = g_signal_connect(c->widget, "toggled", G_CALLBACK(OnToggled), c);
            break;
        case ControlKind::pushButton:
            c->widget = gtk_button_new_with_label(text.c_str());
            c->notifyHandler = g_signal_connect(c->widget, "clicked", G_CALLBACK(OnClicked), c);
            break;
        case ControlKind::drawnButton:
            c->widget = gtk_button_new();
            g_signal_connect(c->widget, "draw", G_CALLBACK(OnButtonDraw), c);
            c->notifyHandler = g_signal_connect(c->widget, "clicked", G_CALLBACK(OnClicked), c);
            break;
        case ControlKind::slider:
            c->widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, c->minimum, c->maximum, 1.0);
            gtk_scale_set_draw_value(GTK_SCALE(c->widget), FALSE);
            gtk_range_set_round_digits(GTK_RANGE(c->widget), 0);
            gtk_range_set_value(GTK_RANGE(c->widget), c->minimum);
            c->notifyHandler = g_signal_connect(c->widget, "value-changed", G_CALLBACK(OnValueChanged), c);
            break;
        case ControlKind::editField:
            c->widget = gtk_entry_new();
            if (setup.maxChars > 0) gtk_entry_set_max_length(GTK_ENTRY(c->widget), setup.maxChars);
            gtk_entry_set_text(GTK_ENTRY(c->widget), text.c_str());
            gtk_entry_set_width_chars(GTK_ENTRY(c->widget), 1);
            g_signal_connect(c->widget, "insert-text", G_CALLBACK(OnInsertText), c);
            break;
    }
    if (c->widget == nullptr) return false;
    gtk_widget_set_size_request(c->widget, c->box.width, c->box.height);
    gtk_fixed_put(GTK_FIXED(window->area), c->widget, setup.rect.left, setup.rect.top);
    FitLettering(c);
    if (LabelOf(c) != nullptr) g_signal_connect(StyledWidget(c), "style-updated", G_CALLBACK(OnStyleUpdated), c);
    gtk_widget_show(c->widget);
    tool->controls.push_back(std::move(control));
    return true;
}

// --- setting and reading ---

namespace {

// Program changes to a control are not the user's: its notification stays quiet meanwhile.
struct QuietControl {
    // Blocks the handler for this object's lifetime, so leaving the scope by any path unblocks it.
    // A notifyHandler of 0 means there is none to block.
    explicit QuietControl(ToolControl* c) : control(c) {
        if (control->notifyHandler != 0) g_signal_handler_block(control->widget, control->notifyHandler);
    }
    ~QuietControl() {
        if (control->notifyHandler != 0) g_signal_handler_unblock(control->widget, control->notifyHandler);
    }
    QuietControl(const QuietControl&) = delete;
    QuietControl& operator=(const QuietControl&) = delete;
    ToolControl* control;
};

}  // namespace

void SetControlText(WindowHandle window, int32_t id, std::u16string_view text) {
    ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    c->text = std::u16string(text);
    const std::string utf8 = Utf16ToUtf8(text);
    switch (c->kind) {
        case ControlKind::staticText: gtk_label_set_text(GTK_LABEL(c->inner), utf8.c_str()); break;
        case ControlKind::checkBox:
        case ControlKind::radioButton:
        case ControlKind::pushButton: gtk_button_set_label(GTK_BUTTON(c->widget), utf8.c_str()); break;
        case ControlKind::drawnButton: gtk_widget_queue_draw(c->widget); break;
        case ControlKind::editField: gtk_entry_set_text(GTK_ENTRY(c->widget), utf8.c_str()); break;
        case ControlKind::slider:
        case ControlKind::listBox: break;
    }
    FitLettering(c);
}

std::u16string ControlText(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return {};
    if (c->kind == ControlKind::editField) return Utf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(c->widget)));
    return c->text;
}

void SetSliderPosition(WindowHandle window, int32_t id, int32_t position) {
    ToolControl* c = LiveControl(window, id);
    if (c == nullptr || c->kind != ControlKind::slider) return;
    const QuietControl quiet(c);
    // Out-of-range positions are pulled in rather than refused: 150 on a slider from 0 to 100 sets
    // 100.
    gtk_range_set_value(GTK_RANGE(c->widget), std::clamp(position, c->minimum, c->maximum));
}

int32_t SliderPosition(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    // 0 also stands for a missing control or another kind, so a caller cannot tell that from a
    // slider at 0.
    return (c != nullptr && c->kind == ControlKind::slider) ? RangePosition(c) : 0;
}

void SetChecked(WindowHandle window, int32_t id, bool checked) {
    ToolControl* c = LiveControl(window, id);
    if (c == nullptr || (c->kind != ControlKind::checkBox && c->kind != ControlKind::radioButton)) return;
    // Only this control is quieted. Selecting a radio button also untoggles its neighbour, but
    // OnRadioToggled ignores a button that has become inactive.
    const QuietControl quiet(c);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->widget), checked ? TRUE : FALSE);
}

namespace {

ToolControl* LiveList(WindowHandle window, int32_t id) {
    ToolControl* c = LiveControl(window, id);
    return c != nullptr && c->kind == ControlKind::listBox ? c : nullptr;
}

}  // namespace

void ClearListItems(WindowHandle window, int32_t id) {
    ToolControl* c = LiveList(window, id);
    if (c == nullptr) return;
    // This is a fresh list, so destroying rows does not disturb the walk; g_list_free then frees
    // the list alone.
    GList* rows = gtk_container_get_children(GTK_CONTAINER(c->inner));
    for (GList* row = rows; row != nullptr; row = row->next) gtk_widget_destroy(GTK_WIDGET(row->data));
    g_list_free(rows);
    c->itemTexts.clear();
    c->itemData.clear();
}

int32_t AddListItem(WindowHandle window, int32_t id, std::u16string_view text, int64_t itemData) {
    ToolControl* c = LiveList(window, id);
    if (c == nullptr) return -1;
    GtkWidget* label = gtk_label_new(Utf16ToUtf8(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    // The list does not scroll sideways, so a long text is cut with an ellipsis instead of
    // widening the content.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_widget_set_margin_start(label, 4);
    // Position -1 appends, and GTK wraps the label in a row of its own. That keeps the row index
    // equal to the index in itemTexts and itemData; the third item returns 2.
    gtk_list_box_insert(GTK_LIST_BOX(c->inner), label, -1);
    gtk_widget_show_all(c->inner);
    c->itemTexts.emplace_back(text);
    c->itemData.push_back(itemData);
    return static_cast<int32_t>(c->itemData.size()) - 1;
}

void SelectListItem(WindowHandle window, int32_t id, int32_t index) {
    ToolControl* c = LiveList(window, id);
    if (c == nullptr) return;
    // A negative index, or one past the last row, ends up as null and clears the selection.
    GtkListBoxRow* row = index >= 0 ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(c->inner), index) : nullptr;
    if (row != nullptr) {
        gtk_list_box_select_row(GTK_LIST_BOX(c->inner), row);
    } else {
        gtk_list_box_unselect_all(GTK_LIST_BOX(c->inner));
    }
}

int32_t SelectedListItem(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveList(window, id);
    if (c == nullptr) return -1;
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(c->inner));
    return row != nullptr ? gtk_list_box_row_get_index(row) : -1;
}

std::optional<int64_t> ListItemData(WindowHandle window, int32_t id, int32_t index) {
    const ToolControl* c = LiveList(window, id);
    // Any int64_t may be an item's data, so a missing row is reported as nullopt rather than by a
    // special number.
    if (c == nullptr || index < 0 || index >= static_cast<int32_t>(c->itemData.size())) return std::nullopt;
    return c->itemData[static_cast<std::size_t>(index)];
}

std::vector<std::u16string> ListItemTexts(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveList(window, id);
    return c != nullptr ? c->itemTexts : std::vector<std::u16string>{};
}

bool IsChecked(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    return c != nullptr && (c->kind == ControlKind::checkBox || c->kind == ControlKind::radioButton) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->widget)) != FALSE;
}

void SetControlEnabled(WindowHandle window, int32_t id, bool enabled) {
    if (const ToolControl* c = LiveControl(window, id)) gtk_widget_set_sensitive(c->widget, enabled ? TRUE : FALSE);
}

bool IsControlEnabled(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    return c != nullptr && gtk_widget_get_sensitive(c->widget) != FALSE;
}

void RedrawControl(WindowHandle window, int32_t id) {
    // For a drawn button this leads to OnButtonDraw and so to a fresh DrawButtonEvent.
    if (const ToolControl* c = LiveControl(window, id)) gtk_widget_queue_draw(c->widget);
}

void FocusControl(WindowHandle window, int32_t id) {
    const ToolControl* c = LiveControl(window, id);
    if (c == nullptr) return;
    gtk_widget_grab_focus(c->widget);
    if (c->kind == ControlKind::editField) gtk_editable_select_region(GTK_EDITABLE(c->widget), 0, -1);
}

// --- modal runs ---

void RunModal(WindowHandle window, const std::function<bool()>& finished) {
    ToolData* tool = LiveTool(window);
    if (tool == nullptr) return;
    // Read now, because the window may no longer be live when the loop ends.
    const WindowHandle owner = tool->owner;
    // The grab keeps every other window of the program from the pointer and the keys; the
    // main context still runs the owner's timers, posted steps and paints.
    gtk_window_set_modal(GTK_WINDOW(window->toplevel), TRUE);
    // finished is asked before waiting, so a condition already met returns without handling an
    // event. The other two tests end the run when an event destroyed the window or asked the
    // program to quit.
    while (!finished() && LiveTool(window) != nullptr && !gtkwindows::QuitRequested()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    // The toplevel is touched only while the window is live, since a destroyed one has no widget
    // to change.
    if (LiveTool(window) != nullptr) gtk_window_set_modal(GTK_WINDOW(window->toplevel), FALSE);
    if (NativeWindow* o = gtkwindows::LiveWindow(owner)) gtk_window_present(GTK_WINDOW(o->toplevel));
}

}  // namespace quillmark::platform

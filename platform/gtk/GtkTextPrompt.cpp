// platform/TextPrompt.h on GTK 3: a fixed-layout dialog window over the owner, run in a
// nested loop of the default context so posted messages, timers and sound go on.

#include <gtk/gtk.h>

#include "platform/TextPrompt.h"
#include "platform/common/Utf16Text.h"
#include "platform/gtk/GtkWindowRecord.h"

namespace quillmark::platform {

namespace {

constexpr int kDialogWidth = 414;
constexpr int kDialogHeight = 170;

// What the handlers and the waiting loop share. It lives on AskForText's stack; the handlers set
// done to end the loop, and accepted tells OK from the other ways out.
struct PromptRun {
    GtkWidget* entry = nullptr;
    bool done = false;
    bool accepted = false;
    std::u16string text;
};

// Copies the text out while the entry still exists, since AskForText destroys the dialog before it
// answers.
void Accept(GtkButton*, gpointer data) {
    auto* run = static_cast<PromptRun*>(data);
    run->text = Utf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(run->entry)));
    run->accepted = true;
    run->done = true;
}

void Cancel(GtkButton*, gpointer data) { static_cast<PromptRun*>(data)->done = true; }

gboolean CloseBox(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<PromptRun*>(data)->done = true;
    return TRUE;  // the window goes when the loop has ended
}

// The size request is a minimum in GTK, so a control whose theme needs more room grows beyond it.
GtkWidget* Place(GtkWidget* fixed, GtkWidget* child, int x, int y, int width, int height) {
    gtk_widget_set_size_request(child, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), child, x, y);
    return child;
}

}  // namespace

TextPromptAnswer AskForText(WindowHandle owner, const TextPrompt& prompt) {
    NativeWindow* parent = gtkwindows::LiveWindow(owner);
    GtkWindow* parentWindow = parent != nullptr ? GTK_WINDOW(parent->toplevel) : nullptr;

    GtkWidget* dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (dialog == nullptr) return {};
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, Utf16ToUtf8(prompt.caption).c_str());
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_default_size(window, kDialogWidth, kDialogHeight);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    if (parentWindow != nullptr) {
        gtk_window_set_transient_for(window, parentWindow);
        const PixelRect main = parent->screenRect;
        // Centres the dialog on the owner: with the owner from 100 to 914 across, the left edge is
        // 100 + (814 - 414) / 2 = 300.
        gtk_window_move(window, main.left + (main.right - main.left - kDialogWidth) / 2,
                        main.top + (main.bottom - main.top - kDialogHeight) / 2);
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_modal(window, TRUE);

    PromptRun run;
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, kDialogWidth, kDialogHeight);
    gtk_container_add(GTK_CONTAINER(dialog), fixed);

    GtkWidget* label = Place(fixed, gtk_label_new(Utf16ToUtf8(prompt.label).c_str()), 18, 18, 330, 22);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    run.entry = Place(fixed, gtk_entry_new(), 18, 46, 360, 28);
    // The limit is set before the text, so a longer initial text is cut to it as well.
    gtk_entry_set_max_length(GTK_ENTRY(run.entry), static_cast<gint>(prompt.maxCharacters));
    gtk_entry_set_text(GTK_ENTRY(run.entry), Utf16ToUtf8(prompt.text).c_str());
    // With OK as the default widget (grabbed below), Enter in the entry clicks it and so runs
    // Accept.
    gtk_entry_set_activates_default(GTK_ENTRY(run.entry), TRUE);
    GtkWidget* ok = Place(fixed, gtk_button_new_with_label("OK"), 98, 92, 92, 30);
    GtkWidget* cancel = Place(fixed, gtk_button_new_with_label("CANCEL"), 208, 92, 92, 30);
    gtk_widget_set_can_default(ok, TRUE);

    g_signal_connect(ok, "clicked", G_CALLBACK(Accept), &run);
    g_signal_connect(cancel, "clicked", G_CALLBACK(Cancel), &run);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(CloseBox), &run);

    // The owner takes no input during the nested loop; its sensitivity must be given back
    // afterwards.
    if (parentWindow != nullptr) gtk_widget_set_sensitive(parent->toplevel, FALSE);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_default(ok);
    gtk_widget_grab_focus(run.entry);
    gtk_editable_select_region(GTK_EDITABLE(run.entry), 0, -1);
    gtk_window_present(window);

    while (!run.done && !gtkwindows::QuitRequested()) g_main_context_iteration(nullptr, TRUE);

    gtk_widget_destroy(dialog);
    // The owner is looked up again because events run by the loop may have destroyed it; its old
    // pointers are used only if it is still live.
    if (gtkwindows::LiveWindow(owner) != nullptr) {
        gtk_widget_set_sensitive(parent->toplevel, TRUE);
        gtk_window_present(parentWindow);
    }
    // Cancel, the close box and a program quit all land here and give a default answer, whatever
    // was typed.
    if (!run.accepted) return {};
    return {true, std::move(run.text)};
}

}  // namespace quillmark::platform

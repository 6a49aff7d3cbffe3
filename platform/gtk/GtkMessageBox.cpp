// platform/MessageBox.h on GTK 3: a modal message dialog over the owner, run in a nested
// main loop so posted messages, timers and sound go on while it waits.

#include <gtk/gtk.h>

#include "platform/MessageBox.h"
#include "platform/common/Utf16Text.h"
#include "platform/gtk/GtkWindowRecord.h"

namespace quillmark::platform {

namespace {

GtkMessageType MessageTypeFor(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Information: return GTK_MESSAGE_INFO;
        case MessageBoxIcon::Warning: return GTK_MESSAGE_WARNING;
        case MessageBoxIcon::Error: return GTK_MESSAGE_ERROR;
    }
    return GTK_MESSAGE_INFO;
}

}  // namespace

void ShowMessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, MessageBoxIcon icon) {
    NativeWindow* parent = gtkwindows::LiveWindow(owner);
    GtkWindow* parentWindow = parent != nullptr ? GTK_WINDOW(parent->toplevel) : nullptr;
    const std::string message = Utf16ToUtf8(text);
    GtkWidget* dialog = gtk_message_dialog_new(parentWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               MessageTypeFor(icon), GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog),
                            parentWindow != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace quillmark::platform

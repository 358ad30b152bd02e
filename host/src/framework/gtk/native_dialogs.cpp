/*
 * Shows message, question and file dialogs over an optional parent window. Messages and file
 * dialogs return at once and finish in their response handlers, while a question blocks its caller
 * in a nested main loop. Questions being waited on are listed in waiting_questions, through which
 * cancel_questions() can end them from code running inside such a loop.
 */
#include "framework/gtk/native_dialogs.hpp"

#include <algorithm>
#include <vector>

namespace lumor::fw::gtk {
namespace {

// Several can wait at once, since the nested loop of one question still dispatches events that may
// open another.
std::vector<GtkDialog*> waiting_questions;

GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons, const std::string& text) {
  // The text goes through "%s": a page's text is never read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
                                             "%s", text.c_str());
  if (parent) gtk_window_set_title(GTK_WINDOW(dialog), gtk_window_get_title(parent));
  return dialog;
}

}  // namespace

void show_message(GtkWindow* parent, const std::string& text) {
  GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text);
  // The handler receives the dialog as its first argument, so gtk_widget_destroy can serve
  // directly; any response closes the message.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

bool ask_confirmation(GtkWindow* parent, const std::string& text) {
  GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, text);
  waiting_questions.push_back(GTK_DIALOG(dialog));
  // Runs a nested main loop: other signals and queued work are handled before this returns, so
  // callers must expect state to have changed.
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  std::erase(waiting_questions, GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the dialog by other means gives a different response code, which counts as a refusal.
  return response == GTK_RESPONSE_OK;
}

void cancel_questions() {
  // Iterates over a copy, so changes to the list during a response do not disturb the loop. The
  // waiting calls return false only once control is back in their nested loops, the innermost
  // first.
  for (GtkDialog* dialog : std::vector<GtkDialog*>(waiting_questions)) gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
}

std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    // Only ASCII letters get a two-case bracket; digits, dots and the bytes of UTF-8 characters
    // pass unchanged. "mp3" becomes "*.[mM][pP]3".
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(g_ascii_tolower(c));
      pattern += static_cast<char>(g_ascii_toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<FileChoice>)> done) {
  bool save = request.kind == FileDialogRequest::Kind::save;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(request.title.c_str(), parent,
                                  save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    if (!request.default_name.empty()) gtk_file_chooser_set_current_name(files, request.default_name.c_str());
  }
  for (const auto& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
    // The chooser takes over the filter's floating reference, so there is no unref here.
    gtk_file_chooser_add_filter(files, gtk_filter);
  }
  // The callback must outlive this function, so it moves to the heap; the signal connection owns
  // it and deletes it through the notifier passed below.
  auto* pending = new std::function<void(std::optional<FileChoice>)>(std::move(done));
  g_signal_connect_data(
      chooser, "response",
      G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer data) {
        auto* answer = static_cast<std::function<void(std::optional<FileChoice>)>*>(data);
        // Stays empty on cancel, which is how `done` learns that nothing was chosen.
        std::optional<FileChoice> choice;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(native))) {
            choice.emplace();
            // A file without a local path yields null here; the choice then carries only its URI.
            if (char* path = g_file_get_path(file)) {
              choice->path = path;
              g_free(path);
            }
            char* uri = g_file_get_uri(file);
            choice->uri = uri ? uri : "";
            g_free(uri);
            g_object_unref(file);
          }
        }
        // Answered once: the handler goes with the dialog.
        auto callback = std::move(*answer);
        // Disconnecting gives up the handler that owns `answer`, which is why the callback was
        // moved out first.
        g_signal_handlers_disconnect_by_data(native, data);
        // Drops the reference kept since creation, which held the chooser alive while it was open.
        // The callback runs after this, so it may open another dialog.
        g_object_unref(native);
        callback(std::move(choice));
      }),
      pending, [](gpointer data, GClosure*) { delete static_cast<std::function<void(std::optional<FileChoice>)>*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace lumor::fw::gtk

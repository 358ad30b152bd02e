#pragma once
// Message, question and file dialogs; main thread.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "framework/backend.hpp"

namespace lumor::fw::gtk {

// Shows the text with an OK button, modal to `parent`, and returns at once.
void show_message(GtkWindow* parent, const std::string& text);
// Asks with OK and Cancel and waits for the answer: true for OK only.
bool ask_confirmation(GtkWindow* parent, const std::string& text);
// Answers every question still waiting with Cancel, so that the loop can end.
void cancel_questions();

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<FileChoice>)> done);

// "*.json" for "json", letter case ignored: "*.[jJ][sS][oO][nN]".
std::string extension_pattern(const std::string& extension);

}  // namespace lumor::fw::gtk

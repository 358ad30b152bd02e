/*
 * Connects script dialogs and file choices to the backend's native dialogs. Script dialogs reach
 * it through a hook set at initialization; a file choice is posted to the main thread while the
 * caller blocks on a future.
 */
#include "framework/plugins/dialog.hpp"

#include <future>

#include "framework/app_core.hpp"

namespace lumor::fw {

Status DialogPlugin::initialize(const AppHandle& app, const Json&) {
  auto& core = app.core();
  core.script_dialogs = [&core](const std::shared_ptr<Window>& window, bool confirm, const std::string& text) {
    if (confirm) return core.backend().confirm_dialog(window, text);
    core.backend().message_dialog(window, text);
    return true;
  };
  return {};
}

std::optional<FileChoice> pick_file(const AppHandle& app, FileDialogRequest request) {
  // Shared, so the promise outlives the posted task if the backend answers after that task has
  // returned.
  auto answer = std::make_shared<std::promise<std::optional<FileChoice>>>();
  auto future = answer->get_future();
  app.run_on_main([app, request = std::move(request), answer]() mutable {
    app.core().backend().file_dialog(request, [answer](std::optional<FileChoice> choice) {
      answer->set_value(std::move(choice));
    });
  });
  return future.get();
}

Result<std::filesystem::path> local_path(const FileChoice& choice) {
  if (!choice.path) return Error{"the chosen location is not a local file path: " + choice.uri};
  return *choice.path;
}

}  // namespace lumor::fw

#pragma once
// Native dialogs: the page's alert and confirm, and save/open dialogs for the host's file commands.
#include <filesystem>
#include <memory>
#include <optional>

#include "framework/backend.hpp"
#include "framework/plugin.hpp"

namespace lumor::fw {

class AppHandle;

class DialogPlugin : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }
  Status initialize(const AppHandle& app, const Json& settings) override;
};

// Shows a file dialog on the main thread and waits for the answer; call from a worker thread only.
std::optional<FileChoice> pick_file(const AppHandle& app, FileDialogRequest request);

// The chosen location as a local file path; an error when the system gave some other location.
Result<std::filesystem::path> local_path(const FileChoice& choice);

}  // namespace lumor::fw

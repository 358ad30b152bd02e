#pragma once
// What a windowing backend gives the framework: the event loop, windows, and native services.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/config.hpp"
#include "framework/result.hpp"

namespace lumor::fw {

class AppCore;
class Window;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  enum class Kind { save, open } kind = Kind::save;
  std::string title;
  std::string default_name;  // save only
  std::vector<FileFilter> filters;
  std::shared_ptr<Window> parent;
};

// A chosen location: a local path in the system's own form (UTF-16 on Windows), or the location
// the system gave when it is not one.
struct FileChoice {
  std::optional<std::filesystem::path> path;
  std::string uri;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Creates the event loop; called once while the app is built.
  virtual Status init(AppCore& core) = 0;
  // Creates a window with its web view; main thread, inside the running loop.
  virtual Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) = 0;
  // Runs the event loop on the calling thread; `started` runs once inside it first.
  // Returns the exit code asked for by `exit`, or 0 when the last window closed.
  virtual int run(std::function<void()> started) = 0;
  // Runs `work` on the main loop's thread; callable from any thread.
  virtual void post(std::function<void()> work) = 0;
  // Ends the loop with `code`; callable from any thread.
  virtual void exit(int code) = 0;

  // Native services for plugins and commands; main thread.
  virtual void message_dialog(const std::shared_ptr<Window>& parent, const std::string& text) = 0;
  virtual bool confirm_dialog(const std::shared_ptr<Window>& parent, const std::string& text) = 0;
  // Shows a file dialog and calls `done` once on the main thread; nothing when cancelled.
  virtual void file_dialog(const FileDialogRequest& request,
                           std::function<void(std::optional<FileChoice>)> done) = 0;
  virtual Status show_notification(const std::string& title, const std::string& body) = 0;
  virtual Status open_with_system(const std::string& url) = 0;
  virtual Status reveal_in_folder(const std::string& path) = 0;
};

}  // namespace lumor::fw

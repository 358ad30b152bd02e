/*
 * Keeps the whole desktop in memory, so code written against Backend, Window and Webview can run
 * with no display. A window answers its getters from public fields or from the configuration it
 * was built with, and a test may set those fields as well as read them. Dialog answers are queued
 * before the code under test asks for them, and what it asked for is read from the record vectors
 * afterwards. Posted work has one queue with two ways through it: run for a test that wants a
 * loop, drain for one that stays on its own thread.
 */
#pragma once
// A headless backend for tests: windows record what is asked of them, dialogs answer from a script.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/app_core.hpp"
#include "framework/backend.hpp"

namespace lumor::fw::testing {

class RecordingWebview;

// Positions are zero and the scale factor is 1.0, so logical and physical coordinates are equal in
// tests.
class RecordingWindow : public Window {
 public:
  explicit RecordingWindow(const WindowConfig& config);
  const std::string& label() const override { return config_.label; }

  Status set_always_on_top(bool on) override;
  Status set_fullscreen(bool on) override;
  Status set_minimizable(bool on) override;
  Status set_closable(bool on) override;
  Status unminimize() override;
  Status set_focus() override;
  Status toggle_maximize() override;
  Result<bool> is_fullscreen() const override;
  Result<bool> is_minimized() const override { return minimized; }
  Result<bool> is_maximized() const override { return maximized; }
  Result<bool> is_always_on_top() const override { return always_on_top; }
  Result<bool> is_focused() const override { return focused; }
  Result<bool> is_visible() const override { return true; }
  bool is_minimizable() const override { return minimizable; }
  bool is_closable() const override { return closable; }
  bool is_resizable() const override { return config_.resizable; }
  bool is_maximizable() const override { return config_.maximizable; }
  bool is_decorated() const override { return config_.decorations; }
  std::string title() const override { return config_.title; }
  // Inner and outer size both come from the configuration, as there is no frame: a config of 1280
  // by 800 reports exactly that for both.
  Result<Size> inner_size() const override { return Size{config_.width, config_.height}; }
  Result<Size> outer_size() const override { return Size{config_.width, config_.height}; }
  Result<Position> inner_position() const override { return Position{}; }
  Result<Position> outer_position() const override { return Position{}; }
  double scale_factor() const override { return 1.0; }

  // Operation name ("set_always_on_top", "unminimize", …) -> error text it fails with.
  std::map<std::string, std::string> failures;
  // Kept apart from failures, which is keyed by operation, because reading the fullscreen state is
  // not an operation.
  std::optional<std::string> fullscreen_read_failure;
  // Every operation asked for, with its argument: "set_fullscreen(true)", "set_focus()".
  std::vector<std::string> log;

  // Public so that a test can put the window into a state, such as minimized, without going
  // through an operation.
  bool always_on_top = false, fullscreen = false, minimizable = true, closable = true;
  bool minimized = false, maximized = false, focused = true;

 private:
  Status record(const std::string& operation, const std::string& argument);
  WindowConfig config_;
};

class RecordingWebview : public Webview {
 public:
  // The window is held weakly, so a web view does not keep its window alive, and window() gives
  // null once the last owner has let go.
  RecordingWebview(std::string label, std::shared_ptr<Window> window) : label_(std::move(label)), window_(window) {}
  const std::string& label() const override { return label_; }
  std::shared_ptr<Window> window() const override { return window_.lock(); }
  void evaluate_script(std::string script) override;
  bool is_local() const override { return local; }
  // Returns a copy, so a test can walk through the scripts while another thread asks for more.
  std::vector<std::string> scripts() const;

  bool local = true;

 private:
  std::string label_;
  std::weak_ptr<Window> window_;
  // evaluate_script may be called from any thread, so scripts_ needs a lock; it is mutable because
  // scripts() is const.
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

class TestingBackend : public Backend {
 public:
  Status init(AppCore& core) override;
  Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) override;
  // Runs `started`, then the posted work, until `exit`.
  int run(std::function<void()> started) override;
  void post(std::function<void()> work) override;
  void exit(int code) override;

  void message_dialog(const std::shared_ptr<Window>& parent, const std::string& text) override;
  bool confirm_dialog(const std::shared_ptr<Window>& parent, const std::string& text) override;
  // The answer passed to done is optional: nullopt stands for a dialog closed without a choice.
  void file_dialog(const FileDialogRequest& request, std::function<void(std::optional<FileChoice>)> done) override;
  Status show_notification(const std::string& title, const std::string& body) override;
  Status open_with_system(const std::string& url) override;
  Status reveal_in_folder(const std::string& path) override;

  // Runs posted work on the calling thread until nothing is left; for tests that drive no loop.
  void drain();
  // Being optional, it tells a backend that has no exit code yet from one that ended with code 0.
  std::optional<int> exit_code() const;

  // Gives the recording type rather than Window, so a test reaches log, failures and the state
  // fields without a cast.
  std::shared_ptr<RecordingWindow> window(const std::string& label) const;
  std::shared_ptr<RecordingWebview> webview(const std::string& label) const;

  // Scripted answers and records of the native services.
  std::deque<std::optional<FileChoice>> file_answers;
  std::deque<bool> confirm_answers;
  std::vector<FileDialogRequest> file_requests;
  std::vector<std::string> dialogs;  // "alert:<text>" or "confirm:<text>"
  std::vector<std::pair<std::string, std::string>> notifications;
  std::vector<std::string> opened;

 private:
  // Borrowed, not owned, and null at construction, so init has to come before any use of the core.
  AppCore* core_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  std::optional<int> exit_code_;
  // Keyed by window label. The map shares ownership of both halves of a pair, and the web view's
  // link back to its window is weak, so they form no cycle.
  std::map<std::string, std::pair<std::shared_ptr<RecordingWindow>, std::shared_ptr<RecordingWebview>>> windows_;
};

}  // namespace lumor::fw::testing

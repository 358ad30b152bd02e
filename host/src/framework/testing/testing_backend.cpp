/*
 * Takes the place of a window system in tests: it records what it is asked to do and answers from
 * values prepared beforehand. Window operations pass through record, which logs them and can make
 * them fail. Work given to post waits in a queue until run or drain takes it out in order, and
 * mutex_ guards that queue, the exit code and the window map.
 */
#include "framework/testing/testing_backend.hpp"

namespace lumor::fw::testing {

RecordingWindow::RecordingWindow(const WindowConfig& config) : config_(config) {
  fullscreen = config.fullscreen;
  always_on_top = config.always_on_top;
  minimizable = config.minimizable;
  closable = config.closable;
}

// A call is logged even when it is made to fail, for example as "set_fullscreen(true)". An entry
// in failures stays in place, so the operation fails until the entry is removed.
Status RecordingWindow::record(const std::string& operation, const std::string& argument) {
  log.push_back(operation + "(" + argument + ")");
  if (auto it = failures.find(operation); it != failures.end()) return Error{it->second};
  return {};
}

static std::string text(bool on) { return on ? "true" : "false"; }

Status RecordingWindow::set_always_on_top(bool on) {
  auto s = record("set_always_on_top", text(on));
  // The state changes only on success, so after a prepared failure it still shows the old value.
  // The setters below follow the same pattern.
  if (s) always_on_top = on;
  return s;
}
Status RecordingWindow::set_fullscreen(bool on) {
  auto s = record("set_fullscreen", text(on));
  if (s) fullscreen = on;
  return s;
}
Status RecordingWindow::set_minimizable(bool on) {
  auto s = record("set_minimizable", text(on));
  if (s) minimizable = on;
  return s;
}
Status RecordingWindow::set_closable(bool on) {
  auto s = record("set_closable", text(on));
  if (s) closable = on;
  return s;
}
Status RecordingWindow::unminimize() {
  auto s = record("unminimize", "");
  if (s) minimized = false;
  return s;
}
Status RecordingWindow::set_focus() {
  auto s = record("set_focus", "");
  if (s) focused = true;
  return s;
}
Status RecordingWindow::toggle_maximize() {
  auto s = record("toggle_maximize", "");
  if (s) maximized = !maximized;
  return s;
}
Result<bool> RecordingWindow::is_fullscreen() const {
  if (fullscreen_read_failure) return Error{*fullscreen_read_failure};
  return fullscreen;
}

void RecordingWebview::evaluate_script(std::string script) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(std::move(script));
}
std::vector<std::string> RecordingWebview::scripts() const {
  std::lock_guard lock(mutex_);
  return scripts_;
}

// Has to run before create_window, which uses core_ without a test.
Status TestingBackend::init(AppCore& core) {
  core_ = &core;
  return {};
}

Result<std::shared_ptr<Window>> TestingBackend::create_window(const WindowConfig& config) {
  auto window = std::make_shared<RecordingWindow>(config);
  auto webview = std::make_shared<RecordingWebview>(config.label, window);
  {
    std::lock_guard lock(mutex_);
    // A second window with the same label takes over the entry of the first.
    windows_[config.label] = {window, webview};
  }
  // The lock is released by now, so the core can call back into methods that take it.
  core_->add_window(window, webview);
  return std::shared_ptr<Window>(window);
}

int TestingBackend::run(std::function<void()> started) {
  // Runs on the calling thread before the loop; work it posts waits in the queue until the loop
  // begins.
  started();
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return exit_code_ || !work_.empty(); });
      // An exit code goes before queued work, which is then left unrun.
      if (exit_code_) return *exit_code_;
      next = std::move(work_.front());
      work_.pop_front();
    }
    // Runs without the lock, so the work itself may call post or exit.
    next();
  }
}

void TestingBackend::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void TestingBackend::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins: after exit(1) and exit(0), run returns 1.
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

// Runs queued work on the caller's thread, including what that work posts, and returns once the
// queue is empty. Unlike run, it neither waits for work nor looks at the exit code.
void TestingBackend::drain() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      if (work_.empty()) return;
      next = std::move(work_.front());
      work_.pop_front();
    }
    next();
  }
}

std::optional<int> TestingBackend::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

std::shared_ptr<RecordingWindow> TestingBackend::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.first;
}
std::shared_ptr<RecordingWebview> TestingBackend::webview(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.second;
}

void TestingBackend::message_dialog(const std::shared_ptr<Window>&, const std::string& text) {
  dialogs.push_back("alert:" + text);
}
bool TestingBackend::confirm_dialog(const std::shared_ptr<Window>&, const std::string& text) {
  dialogs.push_back("confirm:" + text);
  // With no prepared answer left, the question counts as declined.
  if (confirm_answers.empty()) return false;
  bool answer = confirm_answers.front();
  confirm_answers.pop_front();
  return answer;
}
void TestingBackend::file_dialog(const FileDialogRequest& request, std::function<void(std::optional<FileChoice>)> done) {
  file_requests.push_back(request);
  // Stays empty when no answer is prepared, which done receives as no choice.
  std::optional<FileChoice> answer;
  if (!file_answers.empty()) {
    answer = file_answers.front();
    file_answers.pop_front();
  }
  // Called before file_dialog returns, not later from the queue.
  done(std::move(answer));
}
Status TestingBackend::show_notification(const std::string& title, const std::string& body) {
  notifications.emplace_back(title, body);
  return {};
}
Status TestingBackend::open_with_system(const std::string& url) {
  opened.push_back(url);
  return {};
}
Status TestingBackend::reveal_in_folder(const std::string& path) {
  // Shares the list with open_with_system; the prefix tells the two apart.
  opened.push_back("reveal:" + path);
  return {};
}

}  // namespace lumor::fw::testing

/*
 * Implements the backend on GTK: prepares the web context and the connection filter, builds
 * windows with their web views, runs the main loop and hands dialogs, notifications and opening of
 * links to helpers. init has to succeed before create_window, which uses the core, context and
 * filter it sets. run creates the loop that exit quits, and closing the last open window calls
 * exit with 0.
 */
#include "framework/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <mutex>

#include "framework/app_core.hpp"
#include "framework/gtk/asset_scheme.hpp"
#include "framework/gtk/connection_filter.hpp"
#include "framework/gtk/gtk_webview.hpp"
#include "framework/gtk/gtk_window.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/gtk/native_dialogs.hpp"
#include "framework/gtk/system_services.hpp"
#include "framework/gtk/web_context.hpp"
#ifdef LUMOR_ALLOW_AUTOMATION
#include "framework/gtk/automation.hpp"
#endif

namespace lumor::fw::gtk {
namespace {

// Gives null for no window as well as for one of another type, since dynamic_cast passes null
// through.
GtkWindow* gtk_parent(const std::shared_ptr<Window>& window) {
  auto* host = dynamic_cast<GtkHostWindow*>(window.get());
  return host ? host->gtk_window() : nullptr;
}

class GtkBackend final : public Backend {
 public:
  // Either pointer can still be null here, when init returned early or run was not reached.
  ~GtkBackend() override {
    if (loop_) g_main_loop_unref(loop_);
    if (context_) g_object_unref(context_);
  }

  Status init(AppCore& core) override {
    remember_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
    core_ = &core;
    const auto& config = core.context().config;
    // Checked before the filter and the web context are made, so a policy that cannot be enforced
    // stops the start with an error.
    auto rules = connection_rules(config.security, app_origin(config.build));
    if (!rules) return Error{rules.error()};
    // Nothing here may run the main context until the window exists: from the first engine object
    // on, a driver may be connecting.
    connections_ = std::make_shared<ConnectionFilter>(
        rules.value(), storage_folders(config.identity.identifier).cache + "/filters", [this](const std::string& why) {
          // Pages load and windows show once the filter is ready; without it the app would keep
          // running with nothing on screen, so it ends with code 1.
          std::fprintf(stderr, "%s\n", why.c_str());
          exit(1);
        });
    context_ = make_web_context(core);
    start_notifications(core.context().config.identity.product_name);
#ifdef LUMOR_ALLOW_AUTOMATION
    allow_automation(context_, core.context().config.identity, [this] { return view_for_automation(); });
#endif
    return {};
  }

  Result<std::shared_ptr<Window>> create_window(const WindowConfig& config) override {
    const auto& icon = core_->context().default_window_icon;
    auto window = GtkHostWindow::create(*core_, config, icon ? &*icon : nullptr, [this] { window_closed(); });
    auto webview = GtkHostWebview::create(*core_, context_, connections_, config, window);
    // create_view queues the page's load with the filter, and the show is queued further down.
    // Uses run in the order added, so the load starts first; swapping the steps would show the
    // window before it.
    window->set_content(GTK_WIDGET(webview->create_view(false)));
    core_->add_window(window, webview);
    pages_.push_back({window, webview});
    ++open_windows_;
    // Shown as its page starts to load: mapped before, its first frames would hold the filter's
    // arrival, and the load with it, back by several milliseconds.
    connections_->when_ready([shown = std::weak_ptr<GtkHostWindow>(window)](WebKitUserContentFilter*) {
      // A window closed before the filter arrives is skipped.
      if (auto window = shown.lock()) window->show();
    });
    return std::shared_ptr<Window>(window);
  }

  int run(std::function<void()> started) override {
    // Made before the start callback is handed over, because that may lead to exit, which quits
    // this loop.
    loop_ = g_main_loop_new(nullptr, FALSE);
    run_on_main(std::move(started));
    g_main_loop_run(loop_);
    std::lock_guard lock(mutex_);
    return exit_code_.value_or(0);
  }

  void post(std::function<void()> work) override { run_on_main(std::move(work)); }

  void exit(int code) override {
    {
      std::lock_guard lock(mutex_);
      // The first code wins: after exit(3), the exit(0) from the last window closing still leaves
      // 3 for run to return.
      if (!exit_code_) exit_code_ = code;
    }
    // exit may be called from a worker thread, while the questions and the loop are dealt with on
    // the main one.
    run_on_main([this] {
      // A question still open runs a loop of its own inside ours; it has to end first.
      cancel_questions();
      g_main_loop_quit(loop_);
    });
  }

  void message_dialog(const std::shared_ptr<Window>& parent, const std::string& text) override {
    show_message(gtk_parent(parent), text);
  }
  bool confirm_dialog(const std::shared_ptr<Window>& parent, const std::string& text) override {
    return ask_confirmation(gtk_parent(parent), text);
  }
  void file_dialog(const FileDialogRequest& request, std::function<void(std::optional<FileChoice>)> done) override {
    show_file_dialog(gtk_parent(request.parent), request, std::move(done));
  }
  Status show_notification(const std::string& title, const std::string& body) override { return notify(title, body); }
  Status open_with_system(const std::string& url) override { return open_uri(url); }
  Status reveal_in_folder(const std::string& path) override { return reveal_path(path); }

 private:
  // Weak on both sides, so the list does not keep a closed window or its view alive.
  struct Page {
    std::weak_ptr<GtkHostWindow> window;
    std::weak_ptr<GtkHostWebview> webview;
  };

  // Relies on create_window having counted the window and on one call per window: with two open,
  // the first close leaves 1 and the second reaches 0 and ends the app.
  void window_closed() {
    if (--open_windows_ == 0) exit(0);
  }

#ifdef LUMOR_ALLOW_AUTOMATION
  // The session drives the first window that is still open, in a fresh view made for it.
  WebKitWebView* view_for_automation() {
    // Goes through the windows in creation order. A window object can outlive its widget, hence
    // the gtk_window check. create_view lets go of the page's former view, so the new one has to
    // be put in as the window's content; with no window open the session gets null.
    for (const auto& page : pages_) {
      auto window = page.window.lock();
      auto webview = page.webview.lock();
      if (!window || !webview || !window->gtk_window()) continue;
      WebKitWebView* view = webview->create_view(true);
      window->set_content(GTK_WIDGET(view));
      return view;
    }
    return nullptr;
  }
#endif

  // Borrowed from the caller of init and not released here; it has to outlive the backend's use of
  // it.
  AppCore* core_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::shared_ptr<ConnectionFilter> connections_;
  GMainLoop* loop_ = nullptr;
  std::vector<Page> pages_;
  int open_windows_ = 0;
  // Guards the exit code alone; the other fields are used without a lock.
  std::mutex mutex_;
  std::optional<int> exit_code_;
};

}  // namespace

std::unique_ptr<Backend> make_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace lumor::fw::gtk

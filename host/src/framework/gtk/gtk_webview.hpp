#pragma once
// A Webview over a WebKitWebView: the page bridge, script dialogs, and scripts from any thread.
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "framework/config.hpp"
#include "framework/gtk/connection_filter.hpp"
#include "framework/webview.hpp"

namespace lumor::fw {
class AppCore;
}

namespace lumor::fw::gtk {

class GtkHostWebview : public Webview, public std::enable_shared_from_this<GtkHostWebview> {
 public:
  // `connections` is the filter every page of the view is held to.
  static std::shared_ptr<GtkHostWebview> create(AppCore& core, WebKitWebContext* context,
                                                std::shared_ptr<ConnectionFilter> connections,
                                                const WindowConfig& config, std::weak_ptr<Window> window);
  ~GtkHostWebview() override;

  // Makes a new WebKitWebView for this web view (replacing the one it had) and loads the page as
  // soon as the connection filter holds it. The widget is owned by whoever it is added to.
  WebKitWebView* create_view(bool controlled_by_automation);

  const std::string& label() const override { return config_.label; }
  std::shared_ptr<Window> window() const override { return window_.lock(); }
  void evaluate_script(std::string script) override;
  bool is_local() const override { return local_.load(); }

 private:
  GtkHostWebview(AppCore& core, WebKitWebContext* context, std::shared_ptr<ConnectionFilter> connections,
                 const WindowConfig& config, std::weak_ptr<Window> window);
  std::string page_url() const;
  void load_page_when_filtered();
  void release_view();

  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent load, gpointer data);
  static void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data);
  static void on_view_destroyed(WebKitWebView* view, gpointer data);

  AppCore& core_;
  WebKitWebContext* context_;
  std::shared_ptr<ConnectionFilter> connections_;
  WindowConfig config_;
  std::weak_ptr<Window> window_;
  WebKitWebView* view_ = nullptr;  // one reference held here; touched on the main thread only
  std::atomic<bool> local_{false};
};

}  // namespace lumor::fw::gtk

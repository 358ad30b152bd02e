#include "framework/gtk/gtk_webview.hpp"

#include "framework/app_core.hpp"
#include "framework/gtk/asset_scheme.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/gtk/page_bridge.hpp"
#include "framework/gtk/page_printing.hpp"
#include "framework/gtk/signals.hpp"

namespace lumor::fw::gtk {
namespace {

WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  // The engine connects to a clicked link's server before the navigation is decided, past the
  // policy and the connection filter; the page needs no early connections.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_str_equal(webkit_feature_get_identifier(feature), "LinkPreconnect"))
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
  // The app's flat pages need no composited layers, whose buffers cost the web process tens of
  // megabytes from its first frame.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef LUMOR_ALLOW_AUTOMATION
  // Test builds: the page's console goes to the web process's standard output.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  return settings;
}

}  // namespace

GtkHostWebview::GtkHostWebview(AppCore& core, WebKitWebContext* context,
                               std::shared_ptr<ConnectionFilter> connections, const WindowConfig& config,
                               std::weak_ptr<Window> window)
    : core_(core),
      context_(context),
      connections_(std::move(connections)),
      config_(config),
      window_(std::move(window)) {}

std::shared_ptr<GtkHostWebview> GtkHostWebview::create(AppCore& core, WebKitWebContext* context,
                                                       std::shared_ptr<ConnectionFilter> connections,
                                                       const WindowConfig& config, std::weak_ptr<Window> window) {
  return std::shared_ptr<GtkHostWebview>(
      new GtkHostWebview(core, context, std::move(connections), config, std::move(window)));
}

GtkHostWebview::~GtkHostWebview() {
  if (!view_) return;
  // The last reference may go on a worker thread (a task still holding its call).
  auto* view = view_;
  if (on_main_thread()) g_object_unref(view);
  else run_on_main([view] { g_object_unref(view); });
}

void GtkHostWebview::release_view() {
  if (!view_) return;
  for (auto handler : {reinterpret_cast<gpointer>(on_load_changed), reinterpret_cast<gpointer>(on_uri_changed),
                       reinterpret_cast<gpointer>(on_script_dialog), reinterpret_cast<gpointer>(on_view_destroyed),
                       reinterpret_cast<gpointer>(on_decide_policy)})
    g_signal_handlers_disconnect_matched(view_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
  g_object_unref(view_);
  view_ = nullptr;
  local_ = false;
}

std::string GtkHostWebview::page_url() const {
  const auto& build = core_.context().config.build;
  return build.use_dev_server ? build.dev_url : asset_url(config_.url);
}

WebKitWebView* GtkHostWebview::create_view(bool controlled_by_automation) {
  release_view();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_page_bridge(content, core_, weak_from_this());
  WebKitSettings* settings = view_settings();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                                       "settings", settings, "is-ephemeral", config_.incognito,
                                       "is-controlled-by-automation", controlled_by_automation, nullptr));
  g_object_ref_sink(view_);
  g_object_unref(settings);
  g_object_unref(content);
  if (config_.background_color) {
    const auto& c = *config_.background_color;
    GdkRGBA color{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view_, &color);
  }
  auto self = weak_from_this();
  connect_weak(view_, "script-dialog", G_CALLBACK(on_script_dialog), self);
  connect_weak(view_, "load-changed", G_CALLBACK(on_load_changed), self);
  connect_weak(view_, "notify::uri", G_CALLBACK(on_uri_changed), self);
  connect_weak(view_, "destroy", G_CALLBACK(on_view_destroyed), self);
  connect_weak(view_, "decide-policy", G_CALLBACK(on_decide_policy), self);
  handle_page_printing(view_);
  load_page_when_filtered();
  return view_;
}

void GtkHostWebview::load_page_when_filtered() {
  std::shared_ptr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref(view_)), g_object_unref);
  connections_->when_ready([self = weak_from_this(), view](WebKitUserContentFilter* filter) {
    auto webview = self.lock();
    // A view replaced meanwhile never loads.
    if (!webview || webview->view_ != view.get()) return;
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view.get()), filter);
    webkit_web_view_load_uri(view.get(), webview->page_url().c_str());
  });
}

void GtkHostWebview::evaluate_script(std::string script) {
  auto run = [self = weak_from_this(), script = std::move(script)] {
    auto webview = self.lock();
    if (!webview || !webview->view_) return;
    webkit_web_view_evaluate_javascript(webview->view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  };
  if (on_main_thread()) run();
  else run_on_main(std::move(run));
}

gboolean GtkHostWebview::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  if (!self) return FALSE;
  auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  auto answer = self->core_.handle_script_dialog(self->window(), confirm, webkit_script_dialog_get_message(dialog));
  if (!answer) return FALSE;
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, *answer);
  return TRUE;
}

gboolean GtkHostWebview::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  if (!self || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // The view shows the app's own pages and nothing else; an outside link is the opener's to open.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (is_app_url(uri, self->core_.context().config.build)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void GtkHostWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  if (!self || load != WEBKIT_LOAD_COMMITTED) return;
  // A new document: the listeners of the one before are gone with it.
  self->core_.events().forget(*self);
  self->local_ = is_app_url(webkit_web_view_get_uri(view), self->core_.context().config.build);
}

void GtkHostWebview::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  // Leaving our pages counts at once; arriving counts only when the new document is committed, so
  // a page still shown while another loads cannot pass for ours.
  if (self && !is_app_url(webkit_web_view_get_uri(view), self->core_.context().config.build)) self->local_ = false;
}

void GtkHostWebview::on_view_destroyed(WebKitWebView* view, gpointer data) {
  // Scripts queued for a destroyed widget (an event emitted from a worker) then find no view.
  if (auto self = signal_target<GtkHostWebview>(data); self && self->view_ == view) self->release_view();
}

}  // namespace lumor::fw::gtk

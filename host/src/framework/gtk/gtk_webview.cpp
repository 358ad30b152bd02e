#include "framework/gtk/gtk_webview.hpp"

#include "framework/app_core.hpp"
#include "framework/gtk/asset_scheme.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/gtk/page_bridge.hpp"
#include "framework/gtk/signals.hpp"

namespace lumor::fw::gtk {
namespace {

// A page the app serves: from the asset scheme, or in a development build from the dev server.
bool is_app_page(const char* uri, const BuildConfig& build) {
  if (!uri) return false;
  if (g_str_has_prefix(uri, asset_scheme) && uri[std::char_traits<char>::length(asset_scheme)] == ':') return true;
  return build.use_dev_server && !build.dev_url.empty() && g_str_has_prefix(uri, build.dev_url.c_str());
}

WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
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

GtkHostWebview::GtkHostWebview(AppCore& core, WebKitWebContext* context, const WindowConfig& config,
                               std::weak_ptr<Window> window)
    : core_(core), context_(context), config_(config), window_(std::move(window)) {}

std::shared_ptr<GtkHostWebview> GtkHostWebview::create(AppCore& core, WebKitWebContext* context,
                                                       const WindowConfig& config, std::weak_ptr<Window> window) {
  return std::shared_ptr<GtkHostWebview>(new GtkHostWebview(core, context, config, std::move(window)));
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
                       reinterpret_cast<gpointer>(on_script_dialog), reinterpret_cast<gpointer>(on_view_destroyed)})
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
  webkit_web_view_load_uri(view_, page_url().c_str());
  return view_;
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

void GtkHostWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  if (!self || load != WEBKIT_LOAD_COMMITTED) return;
  // A new document: the listeners of the one before are gone with it.
  self->core_.events().forget(*self);
  self->local_ = is_app_page(webkit_web_view_get_uri(view), self->core_.context().config.build);
}

void GtkHostWebview::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto self = signal_target<GtkHostWebview>(data);
  // Leaving our pages counts at once; arriving counts only when the new document is committed, so
  // a page still shown while another loads cannot pass for ours.
  if (self && !is_app_page(webkit_web_view_get_uri(view), self->core_.context().config.build)) self->local_ = false;
}

void GtkHostWebview::on_view_destroyed(WebKitWebView* view, gpointer data) {
  // Scripts queued for a destroyed widget (an event emitted from a worker) then find no view.
  if (auto self = signal_target<GtkHostWebview>(data); self && self->view_ == view) self->release_view();
}

}  // namespace lumor::fw::gtk

/*
 * Allows WebKit automation on a context and answers each session that starts with the app's name,
 * its version and a web view from the factory. allow_automation hooks the context,
 * on_automation_started then hooks the session, and both handlers read the same Automation record.
 */
#include "framework/gtk/automation.hpp"

#include <cstdio>

namespace lumor::fw::gtk {
namespace {

struct Automation {
  Identity identity;
  AutomationViewFactory make_view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Automation*>(data)->make_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* automation = static_cast<Automation*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, automation->identity.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that do not parse stay zero: "1.4" gives 1, 4, 0, and "2.0.1-beta" gives 2, 0, 1.
  std::sscanf(automation->identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), automation);
}

}  // namespace

void allow_automation(WebKitWebContext* context, const Identity& identity, AutomationViewFactory make_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The connection owns the record: GLib calls the deleter when the handler is disconnected, at
  // the latest with the context.
  g_signal_connect_data(context, "automation-started", G_CALLBACK(on_automation_started),
                        new Automation{identity, std::move(make_view)},
                        [](gpointer data, GClosure*) { delete static_cast<Automation*>(data); }, GConnectFlags(0));
}

}  // namespace lumor::fw::gtk

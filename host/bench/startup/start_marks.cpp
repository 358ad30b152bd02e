/*
 * Times the start of the host's page from inside the host's own process. A hook on every web
 * view's load-changed signal waits for the first committed document, then connects a message
 * handler and evaluates observers in that page. What they post comes back to on_mark, which prints
 * it as a timed mark; "ready" also starts the watch on standard input that later closes the
 * window.
 */
#include "start_marks.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "mark_io.hpp"

namespace lumor::bench {
namespace {

// Evaluated scripts are not bound by the page's policy, so the observers can post to our handler.
constexpr const char* observer_script = R"JS((() => {
  const post = (name) => window.webkit.messageHandlers.benchMark.postMessage(name);
  const watch = (test, name, target, options) => {
    if (test()) return post(name);
    const observer = new MutationObserver(() => {
      if (!test()) return;
      observer.disconnect();
      post(name);
    });
    observer.observe(target, options);
  };
  const root = document.documentElement;
  watch(() => document.getElementById('app')?.firstChild, 'script', root, { childList: true, subtree: true });
  watch(() => root.dataset.booted === 'true', 'ready', root, { attributes: true, attributeFilter: ['data-booted'] });
})();)JS";

void close_window(gpointer view) { gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)))); }

void on_mark(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* name = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  print_mark(name);
  // The product's own close path ends the process.
  if (std::string(name) == "ready") when_stdin_closes(close_window, view);
  g_free(name);
}

gboolean on_load_changed(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  // Returning TRUE keeps the hook for the next emission. Earlier load events are passed over
  // because the new document is not in place until the commit.
  if (g_value_get_enum(&params[1]) != WEBKIT_LOAD_COMMITTED) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&params[0]));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, "script-message-received::benchMark", G_CALLBACK(on_mark), view);
  webkit_user_content_manager_register_script_message_handler(content, "benchMark");
  // The handler must be registered by now: an observer whose test already holds posts at once.
  webkit_web_view_evaluate_javascript(view, observer_script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return FALSE;  // only the first document is measured
}

}  // namespace

void watch_start_marks() {
  // The signal exists once the class does.
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  // An emission hook sees the signal on every instance of the class, so the view need not exist
  // yet or be known here.
  g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, on_load_changed, nullptr,
                             nullptr);
}

}  // namespace lumor::bench

// The baseline: a bare GTK window whose web view prints a mark at its first script, then closes
// once its standard input closes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "mark_io.hpp"

namespace {

void on_first_script(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  lumor::bench::print_mark("script");
  lumor::bench::when_stdin_closes([](gpointer) { gtk_main_quit(); }, nullptr);
}

constexpr const char* page =
    "<!doctype html><html><head><style>html,body{margin:0;background:#fff8ee}</style></head>"
    "<body><script>window.webkit.messageHandlers.first.postMessage(1)</script></body></html>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  auto* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::first", G_CALLBACK(on_first_script), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "first");
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
  auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, page, "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

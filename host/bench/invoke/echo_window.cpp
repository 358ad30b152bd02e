// The baseline: a bare web view window whose script message handler with reply answers at once,
// running the bench page's own loop script (its path is the one argument).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// Loads the script into an inline module page and serves it two message handlers: "echo" returns
// the received value as the reply within the callback, and "done" quits the main loop so that the
// process exits with 0. The page drives the run; the window stays open until it posts to "done".
gboolean on_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

void on_done(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOOP-SCRIPT\n", argv[0]);
    return 2;
  }
  gchar* script = nullptr;
  if (!g_file_get_contents(argv[1], &script, nullptr, nullptr)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::string page = "<!doctype html><html><body><script type=\"module\">";
  page += script;
  page += "</script></body></html>";
  g_free(script);

  auto* manager = webkit_user_content_manager_new();
  // Connected before the handler is registered, so a message cannot arrive without a receiver; the
  // name after "::" must match the registered one.
  g_signal_connect(manager, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", nullptr);
  g_signal_connect(manager, "script-message-received::done", G_CALLBACK(on_done), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "done");
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
  // Carries the page's console output out of the process, where run_page looks for the figures.
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, page.c_str(), "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// The baseline: a bare web view window serving a folder's files from memory under a scheme of its
// own, on the main thread as each request comes; the folder (the one argument) holds the loop page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {
namespace fs = std::filesystem;

// Keys are request paths with a leading slash, such as "/index.html". The map keeps one reference
// to each GBytes until the process ends, and nothing changes it once main has filled it.
std::map<std::string, GBytes*, std::less<>> files;

const char* mime_of(const fs::path& path) {
  static const std::map<std::string, const char*, std::less<>> types{
      {".html", "text/html"},      {".js", "text/javascript"}, {".css", "text/css"},  {".json", "application/json"},
      {".svg", "image/svg+xml"},   {".png", "image/png"},      {".webp", "image/webp"}, {".woff2", "font/woff2"},
      {".mp3", "audio/mpeg"},      {".webmanifest", "application/manifest+json"}};
  // The extension is the last suffix with its dot, in its own case: "app.min.js" is looked up as
  // ".js", while "A.JS" falls back to application/octet-stream.
  const auto found = types.find(path.extension().string());
  return found == types.end() ? "application/octet-stream" : found->second;
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const auto found = files.find(path);
  if (found == files.end()) {
    // An unknown path still has to finish its request, or the page's fetch would stay pending.
    GError* missing = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, missing);
    g_error_free(missing);
    return;
  }
  // The stream holds its own reference to the stored bytes, so nothing is copied and the unref
  // below gives up only this function's share.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(found->second);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(found->second)),
                                   mime_of(path));
  g_object_unref(stream);
}

void on_done(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) { gtk_main_quit(); }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // Checked after gtk_init, which takes GTK's own options out of argv, so only the program's
  // arguments are counted.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    gchar* bytes = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(entry.path().c_str(), &bytes, &size, nullptr)) return 1;
    // With the folder "/srv/app", the file "/srv/app/js/a.js" gets the key "/js/a.js". The GBytes
    // takes over the buffer, so it must not be freed here.
    files["/" + fs::relative(entry.path(), argv[1]).generic_string()] = g_bytes_new_take(bytes, size);
  }

  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "bare", on_request, nullptr, nullptr);
  auto* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::done", G_CALLBACK(on_done), nullptr);
  // The name has to match the detail of the signal connected above; the page ends the run by
  // posting to this handler.
  webkit_user_content_manager_register_script_message_handler(manager, "done");
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

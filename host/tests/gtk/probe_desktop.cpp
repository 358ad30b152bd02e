/*
 * Looks at the real desktop for the GUI probe: it reads a pixel off the screen, finds and answers
 * dialogs among GTK's toplevels, reads window manager properties over X11, asks pdfinfo about a
 * printed file and listens for TCP connections. Functions that look something up give an empty
 * result, null or false while it isn't there yet, so a caller can poll them from the main loop.
 * Only the listener leaves something behind, a service that goes on calling its callback.
 */
#include "probe_desktop.hpp"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>

#include <cstdio>

namespace probe {

std::optional<Rgb> centre_pixel(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  // A 1280 by 800 window with its origin at (320, 140) is read at (960, 540).
  x += gdk_window_get_width(gdk) / 2;
  y += gdk_window_get_height(gdk) / 2;
  // Reads from the root window, so the result is what the screen shows at that point, even if
  // another window covers it.
  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!pixel) return std::nullopt;
  const guchar* bytes = gdk_pixbuf_read_pixels(pixel);
  // Copied out before the pixbuf that owns the bytes is released.
  Rgb colour{bytes[0], bytes[1], bytes[2]};
  g_object_unref(pixel);
  return colour;
}

std::string describe(Rgb colour) {
  // Exactly "#", six hex digits and the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

GtkDialog* find_message_dialog(const std::string& text) {
  GtkDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* item = all; item && !found; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    char* shown = nullptr;
    // Returns a new copy of the text, hence the g_free on each round.
    g_object_get(item->data, "text", &shown, nullptr);
    if (shown && text == shown) found = GTK_DIALOG(item->data);
    g_free(shown);
  }
  // Frees only the list; the windows belong to GTK, and the caller gets the dialog without a
  // reference of its own.
  g_list_free(all);
  return found;
}

GtkPrintUnixDialog* find_print_dialog() {
  GtkPrintUnixDialog* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* item = all; item && !found; item = item->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = GTK_PRINT_UNIX_DIALOG(item->data);
  g_list_free(all);
  return found;
}

void choose_print_to_file(GtkPrintUnixDialog* dialog, const std::string& path) {
  // This is a new object holding the dialog's current values: changes take effect only once it is
  // set back, and it has to be released here.
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_unix_dialog_set_settings(dialog, settings);
  g_free(uri);
  g_object_unref(settings);
}

std::optional<std::string> pdf_info(const std::string& path) {
  gchar* out = nullptr;
  gint status = 1;
  const gchar* argv[] = {"pdfinfo", path.c_str(), nullptr};
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, &out, nullptr, &status, nullptr))
    return std::nullopt;
  std::optional<std::string> info;
  // A PDF still being written makes pdfinfo end with an error, which counts as no answer; its
  // output is freed either way.
  if (g_spawn_check_wait_status(status, nullptr) && out) info = out;
  g_free(out);
  return info;
}

std::string pdf_field(const std::string& info, const std::string& name) {
  // The leading newline ties the name to the start of a line; the first line has none and is
  // handled separately. "Pages:    1" gives "1".
  auto at = info.find("\n" + name + ":");
  if (at == std::string::npos && info.starts_with(name + ":")) at = 0;
  else if (at != std::string::npos) ++at;
  else return {};
  auto begin = info.find_first_not_of(' ', at + name.size() + 1);
  auto end = info.find('\n', at);
  // With nothing after the colon, begin stops on the newline, equal to end, and the field is
  // empty.
  return begin < end ? info.substr(begin, end - begin) : std::string();
}

namespace {

bool atom_list_has(GtkWindow* window, const char* property, const char* wanted) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk), XInternAtom(display, property, False), 0, 1024, False, XA_ATOM,
                         &type, &format, &count, &left, &data) != Success || !data)
    return false;
  Atom target = XInternAtom(display, wanted, False);
  bool has = false;
  // Xlib returns 32-bit format items as an array of longs, the size of Atom, so the cast holds
  // where a long has 64 bits too.
  for (unsigned long i = 0; i < count; ++i) has = has || reinterpret_cast<Atom*>(data)[i] == target;
  XFree(data);
  return has;
}

}  // namespace

bool net_wm_state_has(GtkWindow* window, const char* state) { return atom_list_has(window, "_NET_WM_STATE", state); }
std::optional<unsigned long> motif_functions(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
  Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk), hints, 0, 5, False, hints, &type, &format, &count, &left,
                         &data) != Success || !data)
    return std::nullopt;
  // flags, functions, decorations, input mode, status; functions count only when flag bit 1 is set.
  auto* fields = reinterpret_cast<unsigned long*>(data);
  std::optional<unsigned long> functions;
  // The count is tested first, so a short property is never read past its end.
  if (count >= 2 && (fields[0] & 1)) functions = fields[1];
  XFree(data);
  return functions;
}

int listen_on_loopback(std::function<void()> on_connection, int port) {
  GSocketService* service = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_from_string("127.0.0.1");
  // Port 0 lets the system choose a free one; the real number is read from the bound address
  // afterwards.
  GSocketAddress* wanted = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  GSocketAddress* bound = nullptr;
  gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service), wanted, G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
  g_object_unref(wanted);
  g_object_unref(loopback);
  if (!ok) return 0;
  port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  // The callback is copied to the heap because it outlives this call; the closure deletes it when
  // the handler goes.
  g_signal_connect_data(
      service, "incoming",
      G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Closed without an answer: a connection is only noticed here, never served.
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
      }),
      new std::function<void()>(std::move(on_connection)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
  g_socket_service_start(service);
  return port;  // the service lives as long as the probe
}

}  // namespace probe

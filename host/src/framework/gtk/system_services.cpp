/*
 * Wraps blocking desktop calls and turns their GLib errors into Status values. Revealing a path
 * first asks the file manager over D-Bus and falls back to opening the parent folder through the
 * default handler.
 */
#include "framework/gtk/system_services.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>

namespace lumor::fw::gtk {
namespace {

// Takes ownership of the error: the message is copied out before the free that would invalidate
// it.
Status from_gerror(GError* error) {
  Status status = Error{error->message};
  g_error_free(error);
  return status;
}

std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string text(uri);
  g_free(uri);
  g_object_unref(file);
  return text;
}

bool show_in_file_manager(const std::string& uri) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  const char* items[] = {uri.c_str(), nullptr};
  // Waits up to 2000 ms for the reply, blocking the calling thread. A missing service, a timeout
  // and an error reply all come back as null, which sends the caller to its fallback.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace

void start_notifications(const std::string& app_name) {
  if (!notify_is_initted()) notify_init(app_name.c_str());
}

Status notify(const std::string& title, const std::string& body) {
  NotifyNotification* note = notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
  GError* error = nullptr;
  gboolean shown = notify_notification_show(note, &error);
  g_object_unref(note);
  // A failure that left no error set still needs a message, so a fixed one stands in.
  if (!shown) return error ? from_gerror(error) : Status(Error{"the notification could not be shown"});
  return {};
}

Status open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return from_gerror(error);
  return {};
}

Status reveal_path(const std::string& path) {
  if (show_in_file_manager(file_uri(path))) return {};
  // For /home/u/a.txt this opens /home/u, without selecting the item.
  char* folder = g_path_get_dirname(path.c_str());
  std::string folder_uri = file_uri(folder);
  g_free(folder);
  return open_uri(folder_uri);
}

}  // namespace lumor::fw::gtk

/*
 * Builds the WebKit context from two per-identifier folders, one under the user's data directory
 * and one under the cache directory, then registers the asset scheme on it.
 */
#include "framework/gtk/web_context.hpp"

#include <glib.h>

#include "framework/app_core.hpp"
#include "framework/gtk/asset_scheme.hpp"

namespace lumor::fw::gtk {
namespace {

std::string folder(const char* base, const std::string& identifier) {
  char* path = g_build_filename(base, identifier.c_str(), nullptr);
  std::string text(path);
  g_free(path);
  return text;
}

}  // namespace

StorageFolders storage_folders(const std::string& identifier) {
  return {folder(g_get_user_data_dir(), identifier), folder(g_get_user_cache_dir(), identifier)};
}

WebKitWebContext* make_web_context(AppCore& core) {
  auto folders = storage_folders(core.context().config.identity.identifier);
  // The local `folders` keeps both C strings alive through this call; the closing nullptr ends the
  // property list.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                                                   "base-cache-directory", folders.cache.c_str(),
                                                                   nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager, so the local one is dropped.
  g_object_unref(data);
  register_asset_scheme(context, core);
  return context;
}

}  // namespace lumor::fw::gtk

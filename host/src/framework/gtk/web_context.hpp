#pragma once
// The one web context of the app: persistent storage, the asset scheme.
#include <webkit2/webkit2.h>

#include <string>

namespace lumor::fw {
class AppCore;
}

namespace lumor::fw::gtk {

struct StorageFolders {
  std::string data;   // localStorage, IndexedDB, cookies
  std::string cache;  // disposable caches
};

// Fixed per application identifier, so what the page stores outlives the process.
StorageFolders storage_folders(const std::string& identifier);

// A new context (owned by the caller) serving the asset scheme.
WebKitWebContext* make_web_context(AppCore& core);

}  // namespace lumor::fw::gtk

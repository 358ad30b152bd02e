#pragma once
// The custom scheme the page is served from: lumor://localhost/<path of the embedded tree>.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace lumor::fw {
class AppCore;
struct BuildConfig;
}

namespace lumor::fw::gtk {

inline constexpr const char* asset_scheme = "lumor";

// The address of a page of the embedded tree ("index.html" -> "lumor://localhost/index.html").
std::string asset_url(std::string_view page);

// The origin the app's pages come from: the scheme's, or in a development build the dev server's.
std::string app_origin(const BuildConfig& build);
// Whether `uri` is a page of that origin.
bool is_app_url(const char* uri, const BuildConfig& build);

// Serves every request of the scheme from the app's assets; decompression runs off the main thread.
void register_asset_scheme(WebKitWebContext* context, AppCore& core);

}  // namespace lumor::fw::gtk

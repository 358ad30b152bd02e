#pragma once
// The build-time configuration the framework creates its window and serves its pages from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/json.hpp"

namespace lumor::fw {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  // a page of the embedded tree, e.g. "index.html"
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, shadow = true;
  bool focus = true, focusable = true, visible = true;
  bool fullscreen = false, maximized = false;
  std::optional<Rgba> background_color;
  bool drag_drop_enabled = true;
  bool general_autofill_enabled = true;
  bool allow_link_preview = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
};

// One directive of the content-security policy with its sources in order.
struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};

// The connect sources of the framework's own calls where they travel as requests. The GTK backend
// carries them over the web view's message handler, so nothing of ours answers there.
inline constexpr const char* ipc_scheme_source = "ipc:";
inline constexpr const char* ipc_origin = "http://ipc.localhost";

struct SecurityConfig {
  std::vector<CspDirective> csp;
  // The text in the entry page's style element that each served page replaces with a fresh nonce.
  std::string style_nonce_placeholder;
};

struct BuildConfig {
  std::string dev_url;     // used only by development builds
  std::string frontend_dist;
  bool use_dev_server = false;
};

struct Identity {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string description;
  std::string authors;
};

struct AppConfig {
  Identity identity;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  Json plugins = Json::object();  // plugin name -> its settings
};

}  // namespace lumor::fw

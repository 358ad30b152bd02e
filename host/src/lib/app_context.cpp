/*
 * Turns constants and build settings into the Context the framework starts from. build_context is
 * the root: it takes the configuration, package details and permission table from their own
 * functions, then adds the icon and the web tree it was given. The configuration in turn pulls in
 * the main window and the page policy.
 */
#include "lib/app_context.hpp"

#include <string>

#include "lib/build_settings.hpp"
#include "lib/permissions.hpp"
#include "platform/window_icon.hpp"

namespace lumor {
namespace {

constexpr const char* product_name = "Lumor";
// Used by both app_config and package_info, so the two cannot disagree.
constexpr const char* version = "0.6.1";

// There is no script-src, so scripts fall under default-src and load only from the app itself. The
// two ipc sources must stay in connect-src, or the page's requests to the host are blocked. The
// site origin is open to connections only, while the API origin also serves images and media.
std::vector<fw::CspDirective> policy() {
  const std::string api = settings::api_origin;
  const std::string site = settings::site_origin;
  return {
      {"default-src", {"'self'"}},
      {"img-src", {"'self'", "data:", "blob:", api}},
      {"font-src", {"'self'", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"connect-src", {"'self'", fw::ipc_scheme_source, fw::ipc_origin, api, site, "ws:"}},
      {"media-src", {"'self'", "blob:", api}},
  };
}

}  // namespace

fw::WindowConfig main_window_config() {
  fw::WindowConfig w;
  // on_second_instance finds the window by this label, and quietly does nothing if the name
  // differs.
  w.label = "main";
  w.create = true;
  w.url = "index.html";
  w.title = product_name;
  w.width = 1280.0;
  w.height = 800.0;
  w.min_width = 900.0;
  w.min_height = 600.0;
  w.center = true;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.decorations = w.shadow = true;
  w.focus = w.focusable = w.visible = true;
  w.fullscreen = w.maximized = false;
  w.background_color = fw::Rgba{255, 248, 238, 255};
  w.drag_drop_enabled = true;
  w.general_autofill_enabled = true;
  w.allow_link_preview = true;
  return w;
}

fw::AppConfig app_config() {
  fw::AppConfig c;
  c.identity = {product_name, product_name, version, settings::identifier};
  c.windows = {main_window_config()};
  c.security.csp = policy();
  c.security.style_nonce_placeholder = "__LUMOR_STYLE_NONCE__";
  c.build.dev_url = "http://localhost:5173/";
  c.build.frontend_dist = "../dist";
  // Both the server address and the built tree are filled in above; this setting tells which one
  // applies.
  c.build.use_dev_server = settings::use_dev_server;
  c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"};
  c.plugins = Json::object();
  // Plugin settings are keyed by plugin name. The path is appended to site_origin with its own
  // slash, so the origin must not end in one.
  c.plugins["updater"] = {
      {"endpoints", Json::array({std::string(settings::site_origin) + "/download/latest.json"})},
      {"pubkey", settings::updater_pubkey},
      {"windows", {{"installMode", "passive"}}},
  };
  return c;
}

fw::PackageInfo package_info() { return {"lumor", version, "Lumor – učenie s psíkom Dunkou", settings::authors}; }

fw::Context build_context(std::shared_ptr<const fw::Assets> assets) {
  fw::Context context;
  context.config = app_config();
  context.package = package_info();
  // A window without an icon of its own is the only cost of a failure here.
  if (auto icon = platform::window_icon(); icon) context.default_window_icon = std::move(icon).value();
  context.permissions = permission_table();
  // The tree is shared and const: the context becomes a co-owner and cannot alter it.
  context.assets = std::move(assets);
  return context;
}

}  // namespace lumor

#include "app_fixture.hpp"
#include "classroom/classroom_host.hpp"
#include "framework/asset_server.hpp"
#include "framework/plugins/updater.hpp"

namespace lumor::testing {
namespace {

TEST(Context, WindowRecord) {
  auto w = main_window_config();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Lumor");
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(w.min_width, 900.0);
  EXPECT_EQ(w.min_height, 600.0);
  EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
  EXPECT_TRUE(w.center && w.create && w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.decorations && w.focus && w.visible);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.incognito || w.use_https_scheme);
  ASSERT_TRUE(w.background_color);
  EXPECT_EQ((std::array{w.background_color->r, w.background_color->g, w.background_color->b, w.background_color->a}),
            (std::array<std::uint8_t, 4>{0xff, 0xf8, 0xee, 0xff}));
}

TEST(Context, PolicyText) {
  auto config = app_config();
  auto policy = fw::content_security_policy(config.security, {"'sha256-AAA='", "'sha256-BBB='"}, "N0NCE");
  EXPECT_EQ(policy,
            "default-src 'self'; "
            "img-src 'self' data: blob: https://api.lumor.example; "
            "font-src 'self' data:; "
            "style-src 'self' 'unsafe-inline' 'nonce-N0NCE'; "
            "connect-src 'self' ipc: http://ipc.localhost https://api.lumor.example https://lumor.example ws:; "
            "media-src 'self' blob: https://api.lumor.example; "
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
}

TEST(Context, IdentityAndUpdaterSettings) {
  auto config = app_config();
  EXPECT_EQ(config.identity.product_name, "Lumor");
  EXPECT_EQ(config.identity.version, "0.6.1");
  EXPECT_EQ(package_info().description, "Lumor – učenie s psíkom Dunkou");
  EXPECT_EQ(config.build.dev_url, "http://localhost:5173/");
  auto updater = fw::read_updater_settings(config.plugins["updater"]);
  ASSERT_TRUE(updater.ok()) << updater.error();
  EXPECT_EQ(updater.value().endpoints, std::vector<std::string>{"https://lumor.example/download/latest.json"});
  EXPECT_EQ(updater.value().install_mode, "passive");
  EXPECT_FALSE(updater.value().pubkey.empty()) << "a build without an update key can install nothing";
}

TEST(Context, UpdaterRegistrationFailsOnBadSettings) {
  for (Json bad : {Json(nullptr), Json{{"endpoints", Json::array()}, {"pubkey", ""}},
                   Json{{"endpoints", {"http://lumor.example/x"}}, {"pubkey", ""}},
                   Json{{"endpoints", {"https://lumor.example/x"}}},
                   Json{{"endpoints", {"https://lumor.example/x"}}, {"pubkey", "not a minisign key"}}})
    EXPECT_FALSE(fw::read_updater_settings(bad).ok()) << bad.dump();
}

using Registration = AppFixture;

TEST_F(Registration, PluginsInitializeInOrderAndSetupAddsTheUpdater) {
  auto& core = handle().core();
  EXPECT_EQ(core.plugin_names(), (std::vector<std::string>{"event", "app", "window", "webview", "path",
                                                           "single-instance", "opener", "dialog", "notification"}));
  EXPECT_NE(&handle().state<classroom::ClassroomHost>(), nullptr);
  ASSERT_TRUE(setup(handle()).ok());
  EXPECT_EQ(core.plugin_names().back(), "updater");
  // Reached through the permission table; nothing to download before a check found an update.
  EXPECT_EQ(call_task("plugin:updater|download").value, "updater: there is no update to download; check first");
}

}  // namespace
}  // namespace lumor::testing

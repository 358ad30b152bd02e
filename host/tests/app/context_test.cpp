/*
 * Pins down what is built into the app: the main window's settings, the content security policy,
 * identity and updater settings, the icon files, and the order in which plugins register. Most
 * tests call the configuration functions directly and need no running app; the last one uses the
 * fixture to look at a built app before and after setup. Icon files are read byte by byte at the
 * fixed offsets of their formats, so no image library is needed.
 */
#include <fstream>
#include <iterator>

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
  // With no position set, centring alone decides where the window opens.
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
  // Placeholder hashes and a placeholder nonce show where each one lands: the hashes at the end of
  // script-src, the nonce in style-src. The whole text is compared, so the order of directives
  // matters too.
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
  // Goes through the same reader as the bad settings in the next test, so the shipped settings are
  // known to be accepted.
  auto updater = fw::read_updater_settings(config.plugins["updater"]);
  ASSERT_TRUE(updater.ok()) << updater.error();
  EXPECT_EQ(updater.value().endpoints, std::vector<std::string>{"https://lumor.example/download/latest.json"});
  EXPECT_EQ(updater.value().install_mode, "passive");
  EXPECT_FALSE(updater.value().pubkey.empty()) << "a build without an update key can install nothing";
}

TEST(Context, UpdaterRegistrationFailsOnBadSettings) {
  // From no settings at all, through an empty endpoint list, a plain http endpoint and an absent
  // key, to a key that cannot be parsed. Only the refusal is checked, not its reason.
  for (Json bad : {Json(nullptr), Json{{"endpoints", Json::array()}, {"pubkey", ""}},
                   Json{{"endpoints", {"http://lumor.example/x"}}, {"pubkey", ""}},
                   Json{{"endpoints", {"https://lumor.example/x"}}},
                   Json{{"endpoints", {"https://lumor.example/x"}}, {"pubkey", "not a minisign key"}}})
    EXPECT_FALSE(fw::read_updater_settings(bad).ok()) << bad.dump();
}

// The installer's icons exist where the configuration names them, in the sizes their names give.
TEST(Context, InstallerIconsAreBuilt) {
  const auto config = app_config();
  ASSERT_EQ(config.bundle_icons.size(), 5u);
  const std::filesystem::path folder = LUMOR_ICONS_BASE;
  // A file that cannot be opened gives an empty string, which the size assertions below then
  // report.
  auto bytes_of = [&](const std::string& icon) {
    std::ifstream in(folder / icon, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Reads four bytes, highest first: 0 0 1 0 gives 256. Each goes through uint8_t because char may
  // be signed, and a byte of 128 or more would otherwise spread its sign over the upper bits.
  auto be32 = [](const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
  };
  for (const auto& [icon, side] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"icons/32x32.png", 32}, {"icons/128x128.png", 128}, {"icons/128x128@2x.png", 256}}) {
    const auto png = bytes_of(icon);
    // A PNG starts with 8 signature bytes and 8 bytes of chunk length and type, so the width is at
    // 16, the height at 20, and 24 bytes cover both.
    ASSERT_GE(png.size(), 24u) << icon;
    EXPECT_EQ(png.substr(1, 3), "PNG") << icon;
    EXPECT_EQ(be32(png, 16), side) << icon;
    EXPECT_EQ(be32(png, 20), side) << icon;
  }
  const auto icns = bytes_of("icons/icon.icns");
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(icns.substr(0, 4), "icns");
  // The header's second field is the length of the whole file, so a truncated file fails here.
  EXPECT_EQ(be32(icns, 4), icns.size());

  // The icon directory: six 32-bit images of 16 to 256 pixels (0 stands for 256).
  const auto ico = bytes_of("icons/icon.ico");
  // A 6-byte header and six entries of 16 bytes, 102 bytes in all.
  ASSERT_GE(ico.size(), 6u + 6 * 16);
  // The length is given because the text holds zero bytes and would otherwise end at the first
  // one.
  EXPECT_EQ(ico.substr(0, 4), std::string("\0\0\1\0", 4));
  ASSERT_EQ(std::uint8_t(ico[4]), 6);
  std::vector<int> sides, depths;
  for (int i = 0; i < 6; ++i) {
    // Entry 2, for example, starts at byte 38. Its byte 0 is the width and its byte 6 the low byte
    // of the bit depth.
    const auto entry = ico.substr(6 + 16 * i, 16);
    sides.push_back(std::uint8_t(entry[0]) == 0 ? 256 : std::uint8_t(entry[0]));
    depths.push_back(std::uint8_t(entry[6]));
  }
  EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 64, 256}));
  EXPECT_EQ(depths, std::vector<int>(6, 32));
}

// Every window's default icon is the program's picture: opaque in the middle, clear in the corners.
TEST(Context, CarriesTheProgramsIconAsTheWindowIcon) {
  const auto context = build_context(nullptr);
  ASSERT_TRUE(context.default_window_icon);
  const auto& icon = *context.default_window_icon;
  ASSERT_GT(icon.width, 0u);
  ASSERT_EQ(icon.rgba.size(), std::size_t{icon.width} * icon.height * 4);
  // Four bytes per pixel, row by row: in an icon 32 wide, pixel (16, 16) starts at byte (16 * 32 +
  // 16) * 4 = 2112. Offset 3 within a pixel is its alpha.
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &icon.rgba[(std::size_t{y} * icon.width + x) * 4]; };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(icon.width / 2, icon.height / 2)[3], 255);
}

using Registration = AppFixture;

TEST_F(Registration, PluginsInitializeInOrderAndSetupAddsTheUpdater) {
  auto& core = handle().core();
  // Compared before setup runs, so the updater is not in the list yet.
  EXPECT_EQ(core.plugin_names(), (std::vector<std::string>{"event", "app", "window", "webview", "path",
                                                           "single-instance", "opener", "dialog", "notification"}));
  EXPECT_NE(&handle().state<classroom::ClassroomHost>(), nullptr);
  // Setup registers the updater, which then stands last, after the plugins the builder added.
  ASSERT_TRUE(setup(handle()).ok());
  EXPECT_EQ(core.plugin_names().back(), "updater");
#if defined(_WIN32)
  // The Windows build offers no download (no libcurl or libsodium there).
  EXPECT_EQ(call_task("plugin:updater|download").value, "Command plugin:updater|download not found");
#else
  // Reached through the permission table; nothing to download before a check found an update.
  EXPECT_EQ(call_task("plugin:updater|download").value, "updater: there is no update to download; check first");
#endif
}

}  // namespace
}  // namespace lumor::testing

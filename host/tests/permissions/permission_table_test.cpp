/*
 * Checks the permission table the host is built with, and the lookups made against it. The table
 * comes from permission_table() and is shared by the tests through table(); admitted() asks
 * fw::matching_grants whether a call from a given window and origin finds a grant. The first tests
 * pin the contents of the table, namely its keys, their order, the windows and the scope of the
 * opener. The later ones feed it single calls and URLs to show which are let through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "framework/plugins/opener.hpp"
#include "lib/permissions.hpp"

namespace lumor {
namespace {

// The function-local static resolves the table once, on first use, and keeps it until the program
// ends, so references taken into it by the tests stay valid.
const fw::PermissionTable& table() {
  static const fw::PermissionTable resolved = permission_table();
  return resolved;
}

// A call counts as admitted when at least one grant matches its origin. The webview label is fixed
// to "main"; callers vary the key, the window label and whether the page is local, and by default
// describe a local page in the main window.
bool admitted(std::string_view key, std::string_view window = "main", bool local = true) {
  return !fw::matching_grants(table(), key, fw::CallOrigin{window, "main", local}).empty();
}

// ASSERT_EQ on the size comes first because grants[0] is read right after it. The webview list is
// empty, yet calls from webview "main" are admitted further down, so the window label alone
// carries the restriction.
TEST(PermissionTable, EveryKeyHasOneLocalGrantForTheMainWindow) {
  for (const auto& [key, grants] : table().allowed) {
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_TRUE(grants[0].local_only) << key;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << key;
    EXPECT_TRUE(grants[0].webviews.empty()) << key;
  }
}

// Commands grouped by plugin, from which the test below builds keys such as "plugin:event|listen".
// The groups add up to 101 commands, so a command added here also needs that number raised. Order
// within a group does not matter, as the keys are sorted afterwards.
const std::map<std::string, std::vector<std::string>> granted_commands{
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
             "version", "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"is_permission_granted", "notify", "request_permission"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme",
                "title"}},
};

// Compares as unsigned char, so that a byte such as 0xC3 sorts after 'z' even on platforms where
// plain char is signed.
bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

TEST(PermissionTable, HoldsExactlyTheGrantedKeysInByteOrder) {
  std::vector<std::string> expected;
  for (const auto& [plugin, commands] : granted_commands)
    for (const auto& command : commands) expected.push_back("plugin:" + plugin + "|" + command);
  std::sort(expected.begin(), expected.end(), byte_less);

  std::vector<std::string> keys;
  // The keys are collected in the table's own iteration order and are not sorted, so the
  // comparison below fails on a wrong order as well as on a wrong key.
  for (const auto& [key, grants] : table().allowed) keys.push_back(key);
  EXPECT_EQ(keys.size(), 101u);
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(table().denied.empty());
}

TEST(PermissionTable, OpenerHasTheOnlyGlobalScope) {
  ASSERT_EQ(table().global_scopes.size(), 1u);
  const auto& scope = table().global_scopes.at("opener");
  // Vectors compare element by element, so the order of these four patterns is checked along with
  // their text.
  const std::vector<Json> allow{Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
                                Json{{"url", "https://*"}}};
  EXPECT_EQ(scope.allow, allow);
  EXPECT_TRUE(scope.deny.empty());
}

TEST(PermissionCheck, ReadsOfTheMainWindowAreAdmittedOnlyFromItsLocalPages) {
  EXPECT_TRUE(admitted("plugin:window|is_fullscreen"));
  EXPECT_FALSE(admitted("plugin:window|is_fullscreen", "second"));
  // A label that merely begins with "main" must not match, which shows that the window name is
  // compared as a whole and not as a prefix.
  EXPECT_FALSE(admitted("plugin:window|is_fullscreen", "main-2"));
  EXPECT_FALSE(admitted("plugin:window|is_fullscreen", "main", /*local=*/false));
}

TEST(PermissionCheck, AdmitsAndRefusesByKey) {
  struct Case {
    const char* key;
    bool admitted;
  };
  // Each key is tried as a call from a local page of the main window, so a refusal here comes from
  // the key alone. The last four differ from the granted key "plugin:window|is_fullscreen" just in
  // letter case or a trailing space, and are refused: keys match exactly.
  const Case cases[] = {
      {"plugin:window|set_fullscreen", false},
      {"plugin:window|set_size", false},
      {"plugin:window|close", false},
      {"plugin:window|internal_toggle_maximize", true},
      {"plugin:webview|internal_toggle_devtools", true},
      {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},
      {"plugin:dialog|open", false},
      {"plugin:dialog|message", false},
      {"plugin:notification|notify", true},
      {"plugin:notification|request_permission", true},
      {"plugin:notification|is_permission_granted", true},
      {"plugin:notification|cancel", false},
      {"plugin:notification|get_pending", false},
      {"plugin:opener|open_url", true},
      {"plugin:opener|open_path", false},
      {"plugin:updater|check", true},
      {"plugin:updater|download", true},
      {"plugin:updater|install", true},
      {"plugin:updater|download_and_install", true},
      {"plugin:Window|is_fullscreen", false},
      {"plugin:window|Is_Fullscreen", false},
      {"PLUGIN:window|is_fullscreen", false},
      {"plugin:window|is_fullscreen ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(admitted(c.key), c.admitted) << c.key;
}

TEST(PermissionCheck, RefusalText) {
  EXPECT_EQ(fw::not_allowed_text("plugin:window|set_fullscreen"),
            "Command plugin:window|set_fullscreen not allowed by ACL");
}

TEST(OpenerScope, OpensWebMailAndPhoneAddressesOnly) {
  const auto& scope = table().global_scopes.at("opener");
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://lumor.example/pomoc", true},
      {"http://example.org/", true},
      {"mailto:ucitel@example.org", true},
      {"tel:+421900000000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::url_in_scope(scope, c.url), c.opened) << c.url;
}

}  // namespace
}  // namespace lumor

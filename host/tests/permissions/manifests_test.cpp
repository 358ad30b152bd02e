/*
 * Loads the manifest files found in LUMOR_MANIFESTS_DIR through read_manifest and compares their
 * contents with fixed values. Each test calls shipped_manifests for a fresh map keyed by manifest
 * name, then checks sizes, the ask and confirm entries of the dialog manifest, or the URL scope of
 * the opener. A deliberate change to a manifest therefore needs the matching numbers or names
 * changed here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/resolve_acl/manifest.hpp"

namespace lumor::resolve_acl {
namespace {

namespace fs = std::filesystem;

std::map<std::string, Manifest> shipped_manifests() {
  std::map<std::string, Manifest> manifests;
  for (const auto& entry : fs::directory_iterator(LUMOR_MANIFESTS_DIR)) {
    std::ifstream in(entry.path());
    auto manifest = read_manifest(Json::parse(in));
    EXPECT_TRUE(manifest) << entry.path() << ": " << manifest.error();
    // A rejected manifest has already failed the test above; skipping it here lets the remaining
    // files still be read and reported.
    if (manifest) manifests.emplace(manifest.value().name, std::move(manifest).value());
  }
  return manifests;
}

TEST(ShippedManifests, HaveTheDefinedSizes) {
  struct Size {
    std::size_t permissions, commands, default_entries;
  };
  // For core:app, 16 commands give 32 permissions, an allow and a deny for each. The dialog
  // manifest has 10 for its 3 commands because the ask and confirm pairs add four more.
  const std::map<std::string, Size> expected{
      {"core", {0, 0, 9}},           {"core:app", {32, 16, 8}},     {"core:event", {8, 4, 4}},
      {"core:image", {10, 5, 5}},    {"core:menu", {44, 22, 22}},   {"core:path", {16, 8, 8}},
      {"core:resources", {2, 1, 1}}, {"core:tray", {24, 12, 12}},   {"core:webview", {36, 18, 4}},
      {"core:window", {158, 79, 28}}, {"dialog", {10, 3, 3}},       {"notification", {34, 17, 17}},
      {"opener", {7, 3, 3}},         {"updater", {8, 4, 4}},
  };
  auto manifests = shipped_manifests();
  // Equal sizes here, together with the lookup of each expected name below, mean that no manifest
  // is missing and no additional one has appeared.
  ASSERT_EQ(manifests.size(), expected.size());
  std::size_t total = 0;
  for (const auto& [name, size] : expected) {
    ASSERT_TRUE(manifests.contains(name)) << name;
    const auto& manifest = manifests.at(name);
    EXPECT_EQ(manifest.permissions.size(), size.permissions) << name;
    EXPECT_EQ(manifest.commands.size(), size.commands) << name;
    EXPECT_EQ(manifest.default_set.size(), size.default_entries) << name;
    total += manifest.permissions.size();
  }
  EXPECT_EQ(total, 389u);
}

TEST(ShippedManifests, AskAndConfirmGuardTheMessageDialog) {
  auto manifests = shipped_manifests();
  const auto& dialog = manifests.at("dialog").permissions;
  for (const char* name : {"allow-ask", "allow-confirm"}) EXPECT_EQ(dialog.at(name).allow, std::vector<std::string>{"message"});
  for (const char* name : {"deny-ask", "deny-confirm"}) EXPECT_EQ(dialog.at(name).deny, std::vector<std::string>{"message"});
  EXPECT_EQ(manifests.at("dialog").default_set, (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
}

TEST(ShippedManifests, DefaultUrlsOfTheOpenerNameNoCommand) {
  auto manifests = shipped_manifests();
  const auto& urls = manifests.at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(urls.allow.empty());
  EXPECT_TRUE(urls.deny.empty());
  ASSERT_TRUE(urls.scope);
  EXPECT_EQ(urls.scope->allow.size(), 4u);
}

}  // namespace
}  // namespace lumor::resolve_acl

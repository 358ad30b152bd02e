/*
 * Exercises the three stages that turn JSON into a permission table: read_manifest,
 * read_capability and resolve. Valid sample documents are built by sample_manifest and
 * sample_capability; the rejection tests for the two readers apply a small patch to a fresh sample
 * and look for a fragment of the error text. The resolver tests go through resolve_sample, which
 * reads both samples and resolves them together with any extra manifests a test supplies.
 */
#include <gtest/gtest.h>

#include "tools/resolve_acl/capability.hpp"
#include "tools/resolve_acl/manifest.hpp"
#include "tools/resolve_acl/resolve.hpp"

namespace lumor::resolve_acl {
namespace {

// A well-formed two-command manifest; cases below break one thing of it at a time.
Json sample_manifest() {
  // The declared counts must agree with the lists: two commands with an allow and a deny each give
  // four permissions, and allow-anywhere, which carries a scope and no command, makes five.
  return Json::parse(R"({
    "manifest": "core:sample",
    "counts": {"commands": 2, "permissions": 5, "default": 1},
    "commands": ["get_value", "set_value"],
    "default": ["allow-get-value"],
    "permissions": [
      {"name": "allow-get-value", "allow": ["get_value"]},
      {"name": "deny-get-value", "deny": ["get_value"]},
      {"name": "allow-set-value", "allow": ["set_value"]},
      {"name": "deny-set-value", "deny": ["set_value"]},
      {"name": "allow-anywhere", "scope": {"allow": [{"url": "*"}]}}
    ]
  })");
}

Json sample_capability(Json permissions) {
  // Json::array() is spelled out because bare braces would not produce an empty JSON array.
  return Json{{"identifier", "main"}, {"local", true}, {"windows", {"main"}}, {"webviews", Json::array()},
              {"permissions", std::move(permissions)}};
}

// EXPECT_TRUE records a failure without leaving the function, so a rejected document yields an
// empty Manifest and the calling test carries on with that.
Manifest manifest(const Json& document) {
  auto read = read_manifest(document);
  EXPECT_TRUE(read) << read.error();
  return read ? std::move(read).value() : Manifest{};
}

TEST(ReadManifest, AcceptsTheSample) {
  auto sample = manifest(sample_manifest());
  // The manifest is named "core:sample", but the plugin name loses the "core:" prefix; command
  // keys and scopes in the resolved table use this shorter form.
  EXPECT_EQ(sample.plugin, "sample");
  EXPECT_EQ(sample.permissions.size(), 5u);
}

TEST(ReadManifest, RejectsBrokenManifests) {
  struct Case {
    const char* what;
    Json patch;  // JSON merge patch over the sample
    const char* message;
  };
  // A merge patch merges objects member by member, replaces arrays whole and removes a member set
  // to null, which is how "count missing" drops counts.default. Some patches break more than one
  // rule: "duplicate permission" leaves two entries against a declared five, and the expected text
  // fixes that the duplicate is what gets reported. Reordering the checks in read_manifest can
  // therefore fail these cases.
  const Case cases[] = {
      {"duplicate permission",
       Json::parse(R"({"permissions": [{"name": "allow-get-value", "allow": ["get_value"]},
                                       {"name": "allow-get-value", "allow": ["get_value"]}]})"),
       "permission `allow-get-value` is defined twice"},
      {"duplicate command", Json::parse(R"({"commands": ["get_value", "get_value"]})"), "listed twice"},
      {"permission count off", Json::parse(R"({"counts": {"permissions": 6}})"), "declares 6 permissions but has 5"},
      {"command count off", Json::parse(R"({"counts": {"commands": 3}})"), "declares 3 commands but has 2"},
      {"default count off", Json::parse(R"({"counts": {"default": 2}})"), "declares 2 default but has 1"},
      {"count missing", Json::parse(R"({"counts": {"default": null}})"), "`counts.default` is missing"},
      {"command without its deny twin", Json::parse(R"({"commands": ["get_value", "set_value", "reset"],
                                                      "counts": {"commands": 3}})"),
       "command `reset` needs `allow-reset`"},
      {"unknown command", Json::parse(R"({"permissions": [{"name": "allow-x", "allow": ["x"]}]})"),
       "unknown command `x`"},
      {"default names an unknown permission", Json::parse(R"({"default": ["allow-nothing"]})"),
       "unknown permission `allow-nothing`"},
      {"unknown field", Json::parse(R"({"defaults": []})"), "unknown field `defaults`"},
      {"permission granting nothing", Json::parse(R"({"permissions": [{"name": "allow-none"}]})"), "grants nothing"},
      {"scope of a command",
       Json::parse(R"({"permissions": [{"name": "allow-x", "allow": ["get_value"], "scope": {"allow": []}}]})"),
       "scope of single commands"},
      {"commands under core itself", Json::parse(R"({"manifest": "core"})"), "names no plugin"},
  };
  for (const auto& c : cases) {
    Json document = sample_manifest();
    document.merge_patch(c.patch);
    auto read = read_manifest(document);
    ASSERT_FALSE(read) << c.what;
    // Searching for a fragment leaves the surrounding wording of the error free to change.
    EXPECT_NE(read.error().find(c.message), std::string::npos) << c.what << ": " << read.error();
  }
}

TEST(ReadCapability, RejectsRemoteDuplicateAndWindowlessCapabilities) {
  struct Case {
    Json patch;
    const char* message;
  };
  // The null in the second patch removes `local`, so a capability that leaves the member out is
  // refused just like one that sets it to false.
  const Case cases[] = {
      {Json{{"local", false}}, "only local capabilities"},
      {Json::object({{"local", nullptr}}), "only local capabilities"},
      {Json{{"windows", Json::array()}}, "names no window"},
      {Json{{"permissions", {"core:sample:default", "core:sample:default"}}}, "listed twice"},
      {Json{{"remote", {{"urls", {"https://*"}}}}}, "unknown field `remote`"},
  };
  for (const auto& c : cases) {
    Json document = sample_capability({"core:sample:default"});
    document.merge_patch(c.patch);
    auto read = read_capability(document);
    ASSERT_FALSE(read) << c.patch;
    EXPECT_NE(read.error().find(c.message), std::string::npos) << read.error();
  }
}

// The sample manifest is appended after the extras on each call, so a test passes just the
// additional manifests it needs. The permissions are full names such as
// "core:sample:allow-get-value".
fw::Result<fw::PermissionTable> resolve_sample(Json permissions, std::vector<Manifest> extra = {}) {
  auto capability = read_capability(sample_capability(std::move(permissions)));
  EXPECT_TRUE(capability) << capability.error();
  extra.push_back(manifest(sample_manifest()));
  return resolve(capability.value(), extra);
}

TEST(Resolve, GrantsDefaultSetsDeniesAndScopesOnce) {
  // The default set already contains allow-get-value, so naming it again reaches the same command
  // by two routes and must still leave a single grant. The denied command goes to its own map, and
  // the scope of allow-anywhere is filed under the plugin name "sample".
  auto table = resolve_sample({"core:sample:default", "core:sample:allow-get-value", "core:sample:deny-set-value",
                               "core:sample:allow-anywhere"});
  ASSERT_TRUE(table) << table.error();
  ASSERT_EQ(table.value().allowed.size(), 1u);
  EXPECT_EQ(table.value().allowed.at("plugin:sample|get_value").size(), 1u);
  ASSERT_EQ(table.value().denied.size(), 1u);
  EXPECT_TRUE(table.value().denied.contains("plugin:sample|set_value"));
  const std::vector<Json> anywhere{Json{{"url", "*"}}};
  EXPECT_EQ(table.value().global_scopes.at("sample").allow, anywhere);
}

TEST(Resolve, FollowsDefaultSetsAcrossManifests) {
  // The outer manifest has no commands of its own. "core:default" leads to "core:sample:default",
  // which leads to allow-get-value and so to the key "plugin:sample|get_value"; set_value is in
  // neither default set and stays out.
  auto outer = manifest(Json::parse(R"({"manifest": "core", "counts": {"commands": 0, "permissions": 0, "default": 1},
                                        "default": ["core:sample:default"]})"));
  auto table = resolve_sample({"core:default"}, {outer});
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE(table.value().allowed.contains("plugin:sample|get_value"));
  EXPECT_FALSE(table.value().allowed.contains("plugin:sample|set_value"));
}

TEST(Resolve, RejectsWhatNoManifestDefines) {
  struct Case {
    Json permissions;
    std::vector<Manifest> extra;
    const char* message;
  };
  // Builds a manifest whose sole content is a default set with one entry, `next`. Two of them
  // pointing at each other form a cycle, while a name that no manifest defines leaves the
  // reference dangling.
  auto looping = [](const std::string& name, const std::string& next) {
    return manifest(Json::parse(R"({"manifest": ")" + name +
                                R"(", "counts": {"commands": 0, "permissions": 0, "default": 1}, "default": [")" +
                                next + R"("]})"));
  };
  // In the last three cases the capability asks for nothing but a valid sample permission, and
  // resolving still fails. Default sets and manifest names are thus checked even when the
  // capability does not use them. The final case supplies the sample a second time, next to the
  // copy that resolve_sample adds.
  const Case cases[] = {
      {{"core:sample:allow-reset"}, {}, "unknown permission `core:sample:allow-reset`"},
      {{"core:other:default"}, {}, "unknown permission `core:other:default`"},
      {{"allow-get-value"}, {}, "unknown permission `allow-get-value`"},
      {{"core:sample:allow-get-value"}, {looping("core", "core:nothing:default")}, "unknown permission `core:nothing:default`"},
      {{"core:sample:allow-get-value"}, {looping("a", "b:default"), looping("b", "a:default")}, "includes itself"},
      {{"core:sample:allow-get-value"}, {manifest(sample_manifest())}, "manifest `core:sample` is defined twice"},
  };
  for (const auto& c : cases) {
    auto table = resolve_sample(c.permissions, c.extra);
    ASSERT_FALSE(table) << c.message;
    EXPECT_NE(table.error().find(c.message), std::string::npos) << table.error();
  }
}

}  // namespace
}  // namespace lumor::resolve_acl

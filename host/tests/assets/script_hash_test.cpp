// The policy's script sources: one SHA-256 per ".js" file of the tree, then the page's own list.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/assets/embedded_assets.hpp"
#include "tools/embed_web/script_hash.hpp"
#include "tree_fixture.hpp"

namespace lumor::testing {
namespace {

TEST(ScriptHash, IsSha256InPolicySourceForm) {
  // The known SHA-256 digests of "abc" and of empty input, in base64 and inside the single quotes
  // that a policy source needs.
  EXPECT_EQ(embed_web::csp_script_hash(bytes_of("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_EQ(embed_web::csp_script_hash({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 53 characters: 8 for the opening quote and "sha256-", 44 for 32 bytes in base64, and 1 for the
  // closing quote.
  EXPECT_EQ(embed_web::csp_script_hash(random_bytes(1000, 1)).size(), 53u);
}

TEST(ScriptHash, EveryScriptOfTheTreeMatchesOneHashAndAChangedOneNone) {
  TempDir dir;
  Tree tree = sample_tree();
  write_tree(dir.path(), tree);
  const fw::EmbeddedAssets assets(table_of(dir.path()));
  const auto hashes = assets.csp_hashes("/index.html");

  std::size_t scripts = 0;
  for (const auto& [key, bytes] : tree) {
    if (!key.ends_with(".js")) continue;
    ++scripts;
    // Exactly one match also shows that a script's hash is not listed twice.
    EXPECT_EQ(std::count(hashes.begin(), hashes.end(), embed_web::csp_script_hash(bytes)), 1) << key;
  }
  EXPECT_EQ(scripts, 62u);  // "/boot.js", "/sw.js" and the chunks; "/assets/index.js.map" is no script
  EXPECT_EQ(hashes.size(), scripts);

  // A single added space has to give a digest that the policy does not list.
  Bytes changed = tree.at("/boot.js");
  changed.push_back(' ');
  EXPECT_EQ(std::count(hashes.begin(), hashes.end(), embed_web::csp_script_hash(changed)), 0);
}

TEST(ScriptHash, PageListFollowsTheScriptHashes) {
  fw::AssetTableData table;
  table.script_hashes = {"'sha256-a'", "'sha256-b'"};
  table.pages = {{"/index.html", {}}, {"/tlac.html", {"'sha256-inline'"}}};
  const fw::EmbeddedAssets assets(std::move(table));
  using List = std::vector<std::string>;
  EXPECT_EQ(assets.csp_hashes("/index.html"), (List{"'sha256-a'", "'sha256-b'"}));
  EXPECT_EQ(assets.csp_hashes("/tlac.html"), (List{"'sha256-a'", "'sha256-b'", "'sha256-inline'"}));
  // A page without an entry still gets the hashes shared by the whole tree, just no list of its
  // own.
  EXPECT_EQ(assets.csp_hashes("/inde.html"), (List{"'sha256-a'", "'sha256-b'"}));
}

TEST(ScriptHash, EntryPageHasAnEmptyListOfItsOwn) {
  TempDir dir;
  write_tree(dir.path(), {{"/index.html", bytes_of("<p>")}});
  const auto table = table_of(dir.path());
  // A page without inline scripts is recorded all the same, with an empty list, so the table still
  // knows it as a page.
  ASSERT_EQ(table.pages.size(), 1u);
  EXPECT_EQ(table.pages[0].page, "/index.html");
  EXPECT_TRUE(table.pages[0].hashes.empty());
  EXPECT_TRUE(table.script_hashes.empty());
}

}  // namespace
}  // namespace lumor::testing

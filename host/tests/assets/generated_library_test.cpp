// The library that lumor_embed_web made over fixture_dist/ in this folder, as the program links it
// (on Windows too: the build machine's generator writes it, the target's compiler builds it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/assets/embedded_assets.hpp"
#include "lumor_fixture_web.hpp"
#if !defined(_WIN32)
#include "tools/embed_web/script_hash.hpp"
#endif

namespace lumor::testing {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GeneratedLibrary, ServesEveryFileOfItsFolder) {
  const fs::path dist = LUMOR_FIXTURE_DIST;
  const auto assets = fixture_web_tree();
  const auto& embedded = dynamic_cast<const fw::EmbeddedAssets&>(*assets);
  std::size_t files = 0;
  std::vector<std::string> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const auto relative = entry.path().lexically_relative(dist).generic_u8string();
    const std::string key = "/" + std::string(relative.begin(), relative.end());
    const auto served = assets->get(key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(*served, file_bytes(entry.path())) << key;
    if (key.ends_with(".js")) scripts.push_back(key);
  }
  EXPECT_EQ(embedded.size(), files);
  EXPECT_TRUE(assets->get("/obrázky/mačka v klobúku.svg"));
  for (const char* path : {"/", "/assets", "/assets/", "/obrázky", "/media/tts/"}) EXPECT_FALSE(assets->get(path)) << path;

  auto hashes = assets->csp_hashes("/index.html");
  ASSERT_EQ(hashes.size(), scripts.size());
#if !defined(_WIN32)
  // The digests themselves need the generator's SHA-256, which only the build machine has.
  std::vector<std::string> expected;
  for (const auto& key : scripts) expected.push_back(embed_web::csp_script_hash(*assets->get(key)));
  std::sort(hashes.begin(), hashes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hashes, expected);
#endif
}

}  // namespace
}  // namespace lumor::testing

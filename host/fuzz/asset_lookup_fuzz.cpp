// The web tree's lookup with any requested path: it finds exactly the stored keys, byte for byte,
// and reads nothing outside its table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "framework/assets/embedded_assets.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tools/embed_web/table_builder.hpp"

using namespace lumor;

namespace {

// Keys that differ by one byte, by case, by a trailing "/" or by length, and a name outside ASCII.
const char* const KEYS[] = {
    "/index.html", "/index.htm",  "/Index.html", "/boot.js", "/sw.js", "/assets/index-B4W_8Xdg.js",
    "/assets/a.css", "/media/tts/manifest.json", "/obrázky/čaj.webp", "/a", "/ab", "/a/b",
    "/0123456789abcdef", "/0123456789abcdefg", "/robots.txt",
};

struct Tree {
  std::map<std::string, std::string> files;  // key -> contents
  std::unique_ptr<fw::EmbeddedAssets> assets;
};

Tree build_tree() {
  Tree tree;
  char folder_template[] = "/tmp/lumor-fuzz-assets-XXXXXX";
  const std::filesystem::path folder = mkdtemp(folder_template);
  std::vector<embed_web::DistFile> files;
  for (const char* key : KEYS) {
    const std::string contents = std::string("contents of ") + key + std::string(std::size(tree.files), '.');
    const auto path = folder / std::to_string(files.size());
    std::ofstream(path, std::ios::binary) << contents;
    files.push_back({key, path, contents.size(), 0});
    tree.files.emplace(key, contents);
  }
  auto table = embed_web::build_asset_table(files, 1);
  std::filesystem::remove_all(folder);
  fuzz::check(table.ok(), "the tree builds");
  tree.assets = std::make_unique<fw::EmbeddedAssets>(std::move(table).value());
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Tree tree = build_tree();
  const std::string path(reinterpret_cast<const char*>(data), size);
  const auto found = tree.assets->get(path);
  const auto stored = tree.files.find(path);
  fuzz::check(found.has_value() == (stored != tree.files.end()), "exactly the stored keys are found");
  if (found) fuzz::check(std::string(found->begin(), found->end()) == stored->second, "a key gives its own file");
  (void)tree.assets->csp_hashes(path);
  return 0;
}

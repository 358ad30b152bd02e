/*
 * Makes the web trees that the asset tests work on and turns them into lookup tables. A test takes
 * a Tree in memory, writes it below a TempDir and passes that folder to table_of, which lists and
 * packs it with the generator's code. Contents come from fixed seeds, so each run sees the same
 * bytes. Failures throw where a value has to be returned, because gtest's ASSERT macros work just
 * in functions returning void.
 */
#include "tree_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "tools/embed_web/dist_tree.hpp"
#include "tools/embed_web/table_builder.hpp"

namespace lumor::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the six X in place and creates the folder, so it needs a string of its own
  // that it may change.
  std::string pattern = (fs::temp_directory_path() / "lumor-assets-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  // The standard fixes the sequence of mt19937, so a seed gives the same bytes everywhere. The
  // cast keeps the lowest 8 bits of each number.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes text_bytes(std::size_t size) {
  static constexpr std::string_view kWords[] = {"pes ", "Dunka ", "skáče ", "cez ", "plot ", "a ",
                                                "beží ", "domov ", "k ", "mačke. ", "function ", "return "};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  // Cuts to the exact size, which may fall inside a UTF-8 character; the result is bytes, not
  // necessarily valid text.
  text.resize(size);
  return bytes_of(text);
}

// Other tests count on these numbers: 300 files in all, 62 of them ending in ".js". A file added
// or removed here may need changes there.
Tree sample_tree() {
  Tree tree;
  tree["/index.html"] = bytes_of("<!doctype html><html><head><title>Lumor</title></head><body></body></html>\n");
  tree["/boot.js"] = bytes_of("window.boot = 1;\n");
  tree["/sw.js"] = bytes_of("self.skipWaiting();\n");
  tree["/robots.txt"] = bytes_of("User-agent: *\n");
  tree["/empty.txt"] = {};
  tree["/x"] = {'x'};
  for (int i = 0; i < 60; ++i) {
    tree["/assets/chunk-" + std::to_string(i) + ".js"] = bytes_of("export const n = " + std::to_string(i) + ";\n");
    tree["/assets/style-" + std::to_string(i) + ".css"] = bytes_of(".c" + std::to_string(i) + "{color:red}\n");
  }
  for (int i = 0; i < 120; ++i)
    tree["/media/tts/sk/clip-" + std::to_string(i) + ".mp3"] = random_bytes(64 + i * 7, static_cast<std::uint32_t>(i));
  for (int i = 0; i < 50; ++i)
    tree["/ulohy/" + std::to_string(i % 5) + "/obrázok " + std::to_string(i) + ".webp"] = random_bytes(200, 1000 + i);
  tree["/media/video/intro.mp4"] = random_bytes(300 * 1024, 99);
  tree["/media/tts/manifest.json"] = text_bytes(40 * 1024);
  tree["/pomoc/navod.md"] = text_bytes(3000);
  tree["/assets/index.js.map"] = text_bytes(5000);  // not a script: only names ending ".js" are
  return tree;
}

void write_file(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings late write errors to light. The assertion leaves just this function, so
  // the caller goes on after a failure.
  ASSERT_TRUE(out.flush()) << path;
}

void write_tree(const fs::path& root, const Tree& tree) {
  // The leading slash is dropped because joining a path with an absolute one discards `root` and
  // would write to the top of the file system.
  for (const auto& [key, bytes] : tree) write_file(root / key.substr(1), bytes);
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fw::AssetTableData table_of(const fs::path& root) {
  auto files = embed_web::list_dist(root);
  if (!files) throw std::runtime_error(files.error());
  auto table = embed_web::build_asset_table(files.value(), 4);
  if (!table) throw std::runtime_error(table.error());
  return std::move(table).value();
}

}  // namespace lumor::testing

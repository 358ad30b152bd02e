// Lookups over whole generated trees: every key finds its exact bytes, nothing else finds anything.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "framework/assets/embedded_assets.hpp"
#include "tools/embed_web/perfect_hash.hpp"
#include "tree_fixture.hpp"

namespace lumor::testing {
namespace {

// Packs the sample tree once and shares it between the tests of the suite. They just read it, so
// their order does not matter.
class GeneratedTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new Tree(sample_tree());
    dir_ = new TempDir();
    write_tree(dir_->path(), *tree_);
    assets_ = new fw::EmbeddedAssets(table_of(dir_->path()));
  }
  static void TearDownTestSuite() {
    delete assets_;
    delete dir_;
    delete tree_;
  }
  static inline Tree* tree_ = nullptr;
  static inline TempDir* dir_ = nullptr;
  static inline fw::EmbeddedAssets* assets_ = nullptr;
};

TEST_F(GeneratedTree, EveryKeyGivesItsExactBytes) {
  // Guards against a shrunken sample: sample_tree makes exactly 300 files, so removing one there
  // fails here.
  ASSERT_GE(tree_->size(), 300u);
  EXPECT_EQ(assets_->size(), tree_->size());
  for (const auto& [key, bytes] : *tree_) {
    const auto served = assets_->get(key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(*served, bytes) << key;
  }
}

TEST_F(GeneratedTree, EveryKeyReadsAsItsExactBytes) {
  for (const auto& [key, bytes] : *tree_) {
    auto reader = assets_->open(key);
    ASSERT_TRUE(reader) << key;
    EXPECT_EQ(reader->size(), bytes.size()) << key;
    Bytes read;
    Bytes piece(4096);
    // Declared outside the loop because the loop stops both on a failed read and at the end.
    // Afterwards a missing count still tells a failure from the 0 of a finished file.
    std::optional<std::size_t> count;
    while ((count = reader->read(piece)) && *count > 0) read.insert(read.end(), piece.begin(), piece.begin() + *count);
    ASSERT_TRUE(count) << key;
    EXPECT_EQ(read, bytes) << key;
  }
}

TEST_F(GeneratedTree, RootFoldersAndNearMissesFindNothing) {
  using namespace std::string_view_literals;
  // The last entry needs the sv suffix: it keeps the zero byte in the length, while a plain
  // literal would stop there and become "/index.html", which is found.
  for (const std::string_view path : std::initializer_list<std::string_view>{
           "", "/", "//", "/assets", "/assets/", "/media/tts", "/media/tts/", "/ulohy/0/", "index.html", "/index.htm",
        "/index.html/", "/index.htmL", "/Index.html", "//index.html", "/index.html?x=1", "/./index.html",
        "/assets/../index.html", "/index.html\0"sv}) {
    EXPECT_FALSE(assets_->get(path)) << path;
    EXPECT_FALSE(assets_->open(path)) << path;
  }
  // Around every key: its prefix, a trailing slash, and each single byte flipped.
  for (const auto& [key, bytes] : *tree_) {
    std::vector<std::string> misses{key.substr(0, key.size() - 1), key + "/"};
    for (std::size_t i = 0; i < key.size(); ++i) {
      std::string changed = key;
      // Flipping the lowest bit gives the nearest other byte, such as "a" to "`" or "0" to "1".
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      misses.push_back(changed);
    }
    for (const auto& miss : misses) {
      // A changed key can be another real one: "clip-10" becomes "clip-11" when its last digit
      // flips. Those are skipped, since they are rightly found.
      if (!tree_->contains(miss)) {
        EXPECT_FALSE(assets_->compressed(miss)) << miss;
      }
    }
  }
}

TEST(EmptyTree, FindsNothing) {
  TempDir dir;
  fw::EmbeddedAssets assets(table_of(dir.path()));
  EXPECT_EQ(assets.size(), 0u);
  EXPECT_FALSE(assets.get("/"));
  EXPECT_FALSE(assets.get("/index.html"));
}

// Tables over key sets far larger than the sample tree, checked through the lookup's own formula.
TEST(PerfectHash, GivesEveryKeyItsOwnSlot) {
  for (const std::size_t count : {1u, 2u, 5u, 6u, 997u, 20000u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) keys.push_back("/media/tts/clip-" + std::to_string(i) + ".mp3");
    const auto index = embed_web::build_perfect_hash(keys);
    ASSERT_TRUE(index) << index.error();
    const auto& built = index.value();
    // One displacement serves a bucket of five keys on average, rounded up: 5 keys need 1, 6 need
    // 2 and 997 need 200.
    EXPECT_EQ(built.displacements.size(), (count + 4) / 5);
    std::set<std::size_t> slots;
    for (std::size_t i = 0; i < count; ++i) {
      // Repeats the lookup's steps: hash the key, pick the bucket's displacement, derive the slot.
      // The builder's recorded slot has to agree, or a lookup would land on another file's entry.
      const auto hash = fw::hash_path(keys[i], built.hash_key);
      const auto slot = fw::slot_of(hash, built.displacements[hash.bucket % built.displacements.size()], count);
      EXPECT_EQ(slot, built.slots[i]);
      slots.insert(slot);
    }
    EXPECT_EQ(slots.size(), count);
    // As many different slots as keys, the highest below the count, means that the table has
    // neither collisions nor gaps.
    EXPECT_LT(*slots.rbegin(), count);
  }
}

// The hash key has to come out the same for the same names, otherwise two builds of one tree would
// write different tables.
TEST(PerfectHash, IsTheSameOnEveryBuild) {
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back("/ikony/" + std::to_string(i) + ".webp");
  const auto first = embed_web::build_perfect_hash(keys);
  const auto second = embed_web::build_perfect_hash(keys);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value().hash_key, second.value().hash_key);
  EXPECT_EQ(first.value().slots, second.value().slots);
}

TEST(PerfectHash, RefusesDuplicateKeys) {
  // Equal keys have equal hashes under whatever hash key is tried, so no displacement can part
  // them. The builder has to report this instead of searching on.
  const auto index = embed_web::build_perfect_hash({"/a.js", "/b.js", "/a.js"});
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error(), "duplicate key in the web tree");
}

}  // namespace
}  // namespace lumor::testing

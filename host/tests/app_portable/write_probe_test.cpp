/*
 * Checks that a write probe tells a folder that takes new files from one that does not, and leaves
 * nothing behind. The fixture gives its tests a fresh temp folder and removes it afterwards. The
 * last test instead asks for the facts about the folder the test program runs from.
 */
#include "lib/write_probe.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/install_info.hpp"

namespace lumor {
namespace {

namespace fs = std::filesystem;

class WriteProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("lumor-probe-test-" + write_probe_name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(WriteProbe, WritableFolderIsProbedAndLeftAsItWas) {
  EXPECT_TRUE(write_probe_name().starts_with(".lumor-zapis-"));
  EXPECT_TRUE(write_probe(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(write_probe(folder));  // the first probe is gone, so a second one can be created
}

TEST_F(WriteProbe, ProbeFailsWhereNoNewFileCanBeCreated) {
  EXPECT_FALSE(write_probe(folder / "missing"));
  // This takes the probe's name beforehand, so a probe that opened or truncated an existing file
  // would succeed here.
  std::ofstream(folder / write_probe_name()) << "left behind";
  EXPECT_FALSE(write_probe(folder));  // created new or not at all
  std::ifstream left(folder / write_probe_name());
  std::string text;
  std::getline(left, text);
  EXPECT_EQ(text, "left behind");
}

TEST(GatheredInstallFacts, ThisProgramsFolderIsWritable) {
  const auto facts = gather_install_facts();
  ASSERT_TRUE(facts.executable_path.has_value());
  EXPECT_TRUE(facts.probe_created);
}

}  // namespace
}  // namespace lumor

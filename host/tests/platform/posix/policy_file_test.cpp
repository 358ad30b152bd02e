/*
 * Checks how read_disable_updates_policy reads its JSON file and when it refuses to. The fixture
 * gives each test a temporary folder owned by root, and write() places a policy file with a chosen
 * mode in it. The outcomes are kept apart: a number, no value when the file or the member is
 * absent, and an error for a malformed file or one that others could alter.
 */
#include "platform/posix/policy_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace lumor::platform {
namespace {

namespace fs = std::filesystem;

class PolicyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files created here belong to the effective user, so without root even the valid cases would
    // be refused.
    if (geteuid() != 0) GTEST_SKIP() << "the policy file must belong to root";
    // mkdtemp replaces the XXXXXX in place, which is why the path is held in a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "lumor-policy-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // mkdtemp creates the folder with mode 0700; 0755 lets others read it but not write to it.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  }
  void TearDown() override {
    // folder_ is still empty if SetUp skipped or could not create the folder.
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  fs::path write(const std::string& text, mode_t mode = 0644) {
    const auto file = folder_ / "policies.json";
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the mode changes. The explicit chmod is needed because the umask could strip bits
    // from the mode at creation.
    std::ofstream(file) << text;
    EXPECT_EQ(chmod(file.c_str(), mode), 0);
    return file;
  }
  fs::path folder_;
};

struct PolicyCase {
  const char* text;
  std::optional<std::uint32_t> value;
};

TEST_F(PolicyFile, ReadsAnIntegerMemberAsTheValue) {
  // 4294967295 is the largest value 32 bits can hold; one more is rejected in the next test. A
  // member name in different letter case counts as absent, not as an error.
  const PolicyCase cases[] = {
      {R"({"DisableUpdates": 1})", 1},
      {R"({"DisableUpdates": 0})", 0},
      {R"({"DisableUpdates": 7, "Other": "x"})", 7},
      {R"({"DisableUpdates": 4294967295})", 4294967295u},
      {R"({})", std::nullopt},
      {R"({"disableupdates": 1})", std::nullopt},
  };
  for (const auto& row : cases) {
    const auto read = read_disable_updates_policy(write(row.text));
    ASSERT_TRUE(read.ok()) << row.text << ": " << read.error();
    EXPECT_EQ(read.value(), row.value) << row.text;
  }
}

TEST_F(PolicyFile, RejectsEveryOtherForm) {
  const char* cases[] = {
      R"({"DisableUpdates": "1"})", R"({"DisableUpdates": true})",
      R"({"DisableUpdates": 1.0})", R"({"DisableUpdates": -1})",
      R"({"DisableUpdates": 4294967296})", R"({"DisableUpdates": null})",
      R"([{"DisableUpdates": 1}])", R"({"DisableUpdates": 1)",
      "",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(read_disable_updates_policy(write(text)).ok()) << text;
  }
}

TEST_F(PolicyFile, MissingFileIsAbsent) {
  const auto read = read_disable_updates_policy(folder_ / "policies.json");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), std::nullopt);
}

TEST_F(PolicyFile, RefusesAFileOthersCouldChange) {
  // 0664 adds write access for the group, 0646 for others, and 0666 for both.
  for (mode_t mode : {0666, 0664, 0646}) {
    EXPECT_FALSE(read_disable_updates_policy(write(R"({"DisableUpdates": 1})", mode)).ok())
        << std::oct << mode;
  }
  // Writing again restores mode 0644, so the changed owner is the sole reason for the refusal.
  const auto file = write(R"({"DisableUpdates": 1})");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(read_disable_updates_policy(file).ok()) << "owned by nobody";
}

TEST_F(PolicyFile, RefusesAFolderOthersCouldChange) {
  const auto file = write(R"({"DisableUpdates": 1})");
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  EXPECT_FALSE(read_disable_updates_policy(file).ok());
}

TEST_F(PolicyFile, FollowsASymlinkToAFileOnlyRootWrites) {
  const auto target = write(R"({"DisableUpdates": 3})");
  const auto link = folder_ / "link.json";
  fs::create_symlink(target, link);
  const auto read = read_disable_updates_policy(link);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), 3u);
  // Nothing about the link changes here, so the refusal must come from the mode of its target.
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  EXPECT_FALSE(read_disable_updates_policy(link).ok());
}

TEST_F(PolicyFile, RefusesAFolderInPlaceOfTheFile) {
  // Something does exist at the path, so this must be an error and not the absent result of a
  // missing file.
  fs::create_directory(folder_ / "policies.json");
  EXPECT_FALSE(read_disable_updates_policy(folder_ / "policies.json").ok());
}

}  // namespace
}  // namespace lumor::platform

// Run by read_only_folder.sh, which names a folder that not even root may write to.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/write_probe.hpp"

namespace lumor {
namespace {

TEST(ReadOnlyFolder, ProbeFails) {
  const char* folder = std::getenv("LUMOR_READ_ONLY_FOLDER");
  ASSERT_NE(folder, nullptr) << "run through read_only_folder.sh";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  EXPECT_FALSE(write_probe(folder));
}

}  // namespace
}  // namespace lumor

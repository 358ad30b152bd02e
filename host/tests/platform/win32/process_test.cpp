/*
 * Checks the Windows answers about the running program: its path, its environment and its rights.
 * Variables are set through the wide API and read back as UTF-8, which exercises the conversion,
 * the refusal of text that has no UTF-8 form and the handling of long values.
 */
#include "platform/process.hpp"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace lumor::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  const auto path = executable_path();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_TRUE(path.value().is_absolute());
  EXPECT_EQ(path.value().filename(), "platform_tests.exe");
}

TEST(EnvironmentVariable, TellsMissingEmptyAndInvalidText) {
  const std::wstring long_value(20000, L'x');  // longer than the first buffer, within the limit
  SetEnvironmentVariableW(L"LUMOR_TEST_SET", L"C:\\Program Files\\Lumor \u010D");
  SetEnvironmentVariableW(L"LUMOR_TEST_EMPTY", L"");
  // D800 is the first half of a surrogate pair, and the z after it is no second half, so the text
  // has no valid UTF-8 form.
  SetEnvironmentVariableW(L"LUMOR_TEST_SURROGATE", L"a\xD800z");
  SetEnvironmentVariableW(L"LUMOR_TEST_LONG", long_value.c_str());
  // A null value deletes the variable.
  SetEnvironmentVariableW(L"LUMOR_TEST_MISSING", nullptr);
  EXPECT_EQ(environment_variable("LUMOR_TEST_SET"), "C:\\Program Files\\Lumor \xC4\x8D");
  EXPECT_EQ(environment_variable("LUMOR_TEST_EMPTY"), "");
  EXPECT_EQ(environment_variable("LUMOR_TEST_SURROGATE"), std::nullopt);
  // Compared inside EXPECT_TRUE, so a failure does not print both 20000-character strings.
  EXPECT_TRUE(environment_variable("LUMOR_TEST_LONG") == std::string(20000, 'x'));
  EXPECT_EQ(environment_variable("LUMOR_TEST_MISSING"), std::nullopt);
}

// wine always runs its programs as an elevated administrator.
TEST(Administrator, TokenAndMembershipAreAnswered) {
  const auto elevation = token_elevation();
  ASSERT_TRUE(elevation.ok()) << elevation.error();
  EXPECT_EQ(elevation.value(), Elevation::full);
  const auto admin = is_administrator();
  ASSERT_TRUE(admin.ok()) << admin.error();
  EXPECT_TRUE(admin.value());
}

}  // namespace
}  // namespace lumor::platform

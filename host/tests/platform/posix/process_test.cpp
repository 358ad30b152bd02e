/*
 * Checks the Linux answers about the running program: its path, its environment, its rights and
 * the missing keyboard hook. The environment test sets its own variables before reading them. The
 * rights tests need root and skip without it: one asks as root directly, the other forks children
 * that give up root, so the test process can go on to fork the next one.
 */
#include "platform/process.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/keyboard.hpp"

namespace lumor::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgram) {
  const auto path = executable_path();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_TRUE(path.value().is_absolute());
  EXPECT_EQ(path.value().filename(), "platform_tests");
}

TEST(EnvironmentVariable, TellsMissingEmptyAndInvalidText) {
  setenv("LUMOR_TEST_SET", "C:\\Program Files\\Lumor č", 1);
  setenv("LUMOR_TEST_EMPTY", "", 1);
  // C3 must be followed by a continuation byte, and 28 is none. The next two are also refused as
  // UTF-8: ED A0 80 would encode the surrogate U+D800, and C0 AF is a two-byte spelling of the
  // one-byte slash.
  setenv("LUMOR_TEST_INVALID", "\xC3\x28", 1);
  setenv("LUMOR_TEST_SURROGATE", "\xED\xA0\x80", 1);
  setenv("LUMOR_TEST_OVERLONG", "\xC0\xAF", 1);
  unsetenv("LUMOR_TEST_MISSING");
  EXPECT_EQ(environment_variable("LUMOR_TEST_SET"), "C:\\Program Files\\Lumor č");
  EXPECT_EQ(environment_variable("LUMOR_TEST_EMPTY"), "");
  EXPECT_EQ(environment_variable("LUMOR_TEST_INVALID"), std::nullopt);
  EXPECT_EQ(environment_variable("LUMOR_TEST_SURROGATE"), std::nullopt);
  EXPECT_EQ(environment_variable("LUMOR_TEST_OVERLONG"), std::nullopt);
  EXPECT_EQ(environment_variable("LUMOR_TEST_MISSING"), std::nullopt);
}

TEST(Administrator, RootIsAnElevatedAdministrator) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto elevation = token_elevation();
  ASSERT_TRUE(elevation.ok());
  EXPECT_EQ(elevation.value(), Elevation::full);
  const auto admin = is_administrator();
  ASSERT_TRUE(admin.ok());
  EXPECT_TRUE(admin.value());
}

// Asks in a child that has dropped to the user nobody with `groups`, so this process keeps
// its rights. The child's exit code: 0 not an administrator, 1 an administrator, 2 a failure.
int administrator_as_nobody_in(const std::vector<gid_t>& groups) {
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    // The user id goes last, because after setuid the child no longer has the right to change its
    // groups.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
      _exit(2);
    }
    const auto elevation = token_elevation();
    const auto admin = is_administrator();
    // _exit ends the child without the parent's exit handlers or a second flush of its copied
    // output buffers.
    if (!elevation.ok() || elevation.value() != Elevation::default_ || !admin.ok()) _exit(2);
    _exit(admin.value() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
  return WEXITSTATUS(status);
}

TEST(Administrator, AnOrdinaryUserIsAnAdministratorOnlyThroughAnAdminGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  EXPECT_EQ(administrator_as_nobody_in({}), 0);
  EXPECT_EQ(administrator_as_nobody_in({65534, 100}), 0);
  int groups_found = 0;
  for (const char* name : {"sudo", "wheel", "admin"}) {
    if (const group* entry = getgrnam(name)) {
      ++groups_found;
      EXPECT_EQ(administrator_as_nobody_in({100, entry->gr_gid}), 1) << name;
    }
  }
  // The two checks for ordinary groups have already run here, so only the admin-group part is
  // skipped.
  if (groups_found == 0) GTEST_SKIP() << "no sudo, wheel or admin group on this machine";
}

TEST(KeyboardHook, CannotBeInstalledOnLinux) {
  const std::atomic<bool> locked{true};
  EXPECT_FALSE(run_keyboard_hook(locked));
}

}  // namespace
}  // namespace lumor::platform

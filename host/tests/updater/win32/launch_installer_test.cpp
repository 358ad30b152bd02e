/*
 * Launches a real helper program through fw::launch_installer and checks which arguments each
 * install mode hands it. The helper records them in a file named by an environment variable, and
 * the test polls that file. The helper has to lie in the same folder as the test program.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/plugins/updater_install.hpp"

namespace lumor::testing {
namespace {

std::filesystem::path beside_this_test(const wchar_t* name) {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  return std::filesystem::path(own).parent_path() / name;
}

// What the test installer recorded, once it has; empty when it did not run in time.
std::string wait_for_record(const std::filesystem::path& record) {
  // 400 tries, 50 ms apart, allow about 20 seconds.
  for (int i = 0; i < 400; ++i) {
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) return text.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST(UpdaterLaunchInstaller, RunsTheInstallerInTheConfiguredMode) {
  const auto installer = beside_this_test(L"updater_test_installer.exe");
  // basicUi is expected to add no argument.
  for (const auto& [mode, expected] : {std::pair{"passive", "ran /passive"}, {"quiet", "ran /quiet"}, {"basicUi", "ran"}}) {
    const auto record = std::filesystem::temp_directory_path() / (std::string("lumor-installer-") + mode + ".txt");
    // A record left by an earlier run would be taken for this one's.
    std::filesystem::remove(record);
    // Must precede the launch, because a child process gets its environment when it is created.
    _putenv_s("LUMOR_TEST_INSTALLER_RECORD", record.string().c_str());
    auto launched = fw::launch_installer(installer, mode);
    ASSERT_TRUE(launched.ok()) << launched.error();
    EXPECT_EQ(wait_for_record(record), expected) << mode;
    std::filesystem::remove(record);
  }
}

TEST(UpdaterLaunchInstaller, AMissingInstallerIsAnError) {
  auto launched = fw::launch_installer(beside_this_test(L"no-such-installer.exe"), "passive");
  ASSERT_FALSE(launched.ok());
  EXPECT_TRUE(launched.error().starts_with("updater: cannot start the installer ")) << launched.error();
}

}  // namespace
}  // namespace lumor::testing

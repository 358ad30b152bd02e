#pragma once
// Putting a checked package in place of the running program.
#include <filesystem>
#include <span>
#include <string_view>

#include "framework/result.hpp"

namespace lumor::fw {

#ifdef _WIN32
// Starts the installer in the install mode ("passive", "basicUi", "quiet") and does not wait for it.
Status launch_installer(const std::filesystem::path& installer, std::string_view install_mode);
#else
// Read before replacing it: afterwards the running program's link names a deleted file.
Result<std::filesystem::path> running_executable();
// Writes `bytes` beside `target`, flushes them and renames them over it, so that the old program
// stays whole until the new one is complete. Refused when the folder cannot be written.
Status replace_executable(const std::filesystem::path& target, std::span<const unsigned char> bytes);
// Runs `executable` in place of this process with this process's arguments; returns only on failure.
Status restart_as(const std::filesystem::path& executable);
#endif

}  // namespace lumor::fw

#pragma once
// How the program is installed: the facts the updater flow chooses its way of updating by.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"
#include "platform/process.hpp"

namespace lumor {

struct InstallInfo {
  bool per_machine = false;
  bool can_elevate = false;
  bool updates_disabled = false;
};

// The environment variables naming the program-files folders, in the order they are tried.
inline constexpr std::array<const char*, 3> program_files_variables{"ProgramFiles", "ProgramFiles(x86)",
                                                                   "ProgramW6432"};

// What the system answered, each answer possibly failed.
struct InstallFacts {
  std::optional<std::string> executable_path;  // as text; nothing when it cannot be obtained
  std::array<std::optional<std::string>, 3> program_files;  // values of program_files_variables
  bool probe_created = false;
  fw::Result<platform::Elevation> elevation = fw::Error{"not asked"};
  fw::Result<bool> administrator = fw::Error{"not asked"};
  fw::Result<std::optional<std::uint32_t>> disable_updates = fw::Error{"not asked"};
};

// Whether the executable lies in one of the program-files folders, letter case and the
// direction of slashes aside. Missing and empty folder values are skipped.
bool in_program_files(std::string_view executable_path,
                      const std::array<std::optional<std::string>, 3>& program_files);

InstallInfo decide_install_info(const InstallFacts& facts);

// Asks the system, including the write probe in the executable's folder.
InstallFacts gather_install_facts();

// {"perMachine":…,"canElevate":…,"updatesDisabled":…}
Json install_info_json(const InstallInfo& info);

}  // namespace lumor

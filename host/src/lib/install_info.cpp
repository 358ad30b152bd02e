/*
 * Works out how the app is installed, in three steps: gather_install_facts asks the system,
 * decide_install_info draws conclusions from those facts alone, and install_info_json shapes them
 * for the page. Since the middle step touches no system state, any machine can be simulated by
 * filling in InstallFacts.
 */
#include "lib/install_info.hpp"

#include <algorithm>
#include <filesystem>

#include "lib/unicode_text.hpp"
#include "lib/write_probe.hpp"

namespace lumor {
namespace {

// Makes paths comparable regardless of letter case and of which slash they use.
std::string folded(std::string_view text) {
  auto out = lower_case(text);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Unrepresentable characters become U+FFFD rather than failing the whole path.
std::string path_text(const std::filesystem::path& path) {
#ifdef _WIN32
  // wchar_t is 16 bits wide on Windows, so copying element by element keeps the UTF-16 units
  // intact.
  const auto& wide = path.native();
  return utf8_lossy(std::u16string(wide.begin(), wide.end()));
#else
  return utf8_lossy(path.native());
#endif
}

}  // namespace

bool in_program_files(std::string_view executable_path,
                      const std::array<std::optional<std::string>, 3>& program_files) {
  const auto path = folded(executable_path);
  for (const auto& value : program_files) {
    // An empty value would become a lone backslash below and match any path that starts with one,
    // such as a network share.
    if (!value || value->empty()) continue;
    auto folder = folded(*value);
    // The closing separator makes the prefix end at a folder boundary: without it, "C:\Program
    // Files Extra\app.exe" would count as inside "C:\Program Files".
    if (folder.back() != '\\') folder += '\\';
    if (path.starts_with(folder)) return true;
  }
  return false;
}

InstallInfo decide_install_info(const InstallFacts& facts) {
  InstallInfo info;
  // Either sign is enough: a location under a program folder, or a folder where the probe file
  // could not be created. An unknown path becomes an empty string, which matches no folder, so the
  // probe decides.
  info.per_machine = in_program_files(facts.executable_path.value_or(""), facts.program_files) ||
                     !facts.probe_created;
  // Full and limited are the two halves of a split administrator token, so both mean the user can
  // elevate. A query that failed counts as a no.
  const bool split_rights = facts.elevation.ok() && (facts.elevation.value() == platform::Elevation::full ||
                                                     facts.elevation.value() == platform::Elevation::limited);
  info.can_elevate = split_rights || (facts.administrator.ok() && facts.administrator.value());
  // A policy that is absent or cannot be read leaves updates on; any value other than 0 turns them
  // off.
  info.updates_disabled =
      facts.disable_updates.ok() && facts.disable_updates.value().value_or(0) != 0;
  return info;
}

InstallFacts gather_install_facts() {
  InstallFacts facts;
  const auto executable = platform::executable_path();
  if (executable.ok()) facts.executable_path = path_text(executable.value());
  for (std::size_t i = 0; i < program_files_variables.size(); ++i) {
    facts.program_files[i] = platform::environment_variable(program_files_variables[i]);
  }
  // The probe needs the executable's folder; without one, probe_created keeps its initial value.
  if (executable.ok() && executable.value().has_parent_path()) {
    facts.probe_created = write_probe(executable.value().parent_path());
  }
  facts.elevation = platform::token_elevation();
  facts.administrator = platform::is_administrator();
  facts.disable_updates = platform::machine_policy_disable_updates();
  return facts;
}

Json install_info_json(const InstallInfo& info) {
  return Json{{"perMachine", info.per_machine},
              {"canElevate", info.can_elevate},
              {"updatesDisabled", info.updates_disabled}};
}

}  // namespace lumor

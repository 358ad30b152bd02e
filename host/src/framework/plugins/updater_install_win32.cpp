/*
 * Starts the installer as a process of its own, with the switch for the install mode, and returns
 * once it has been created.
 */
#include <windows.h>

#include <string>

#include "framework/plugins/updater_install.hpp"

namespace lumor::fw {

Status launch_installer(const std::filesystem::path& installer, std::string_view install_mode) {
  // A Windows path cannot hold a quote, so quoting it is enough.
  std::wstring command = L"\"" + installer.wstring() + L"\"";
  // "basicUi" adds no switch, so the installer then runs with its own default interface.
  if (install_mode == "passive") command += L" /passive";
  else if (install_mode == "quiet") command += L" /quiet";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(installer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return Error{"updater: cannot start the installer " + installer.string() + ": error " +
                 std::to_string(GetLastError())};
  // Closing the handles does not end the installer; it only gives up this process's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace lumor::fw

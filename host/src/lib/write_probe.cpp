/*
 * Finds out whether a folder is writable by creating a file there and removing it at once. The
 * process id in the name keeps processes running side by side apart, and creation fails rather
 * than opening a file that already exists.
 */
#include "lib/write_probe.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumor {

#if defined(_WIN32)

std::string write_probe_name() { return ".lumor-zapis-" + std::to_string(GetCurrentProcessId()); }

bool write_probe(const std::filesystem::path& folder) {
  const auto probe = folder / write_probe_name();
  // Shared for deletion so that it can be deleted before it is released.
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DeleteFileW(probe.c_str());
  CloseHandle(file);
  return true;
}

#else

std::string write_probe_name() { return ".lumor-zapis-" + std::to_string(getpid()); }

bool write_probe(const std::filesystem::path& folder) {
  const auto probe = folder / write_probe_name();
  const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return false;
  // An open file can be unlinked here; its storage is released on close.
  unlink(probe.c_str());
  close(file);
  return true;
}

#endif

}  // namespace lumor

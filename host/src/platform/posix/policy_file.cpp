/*
 * Reads one optional number from a JSON file in a fixed order: open, check who can write the file
 * and its folder, read, parse. No content is read before the checks pass. A missing file or member
 * gives an empty result, and other failures give an error that names the file.
 */
#include "platform/posix/policy_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace lumor::platform {
namespace {

// Mode 0644 owned by root passes, 0664 does not; who may read is not considered.
bool only_root_can_write(const struct stat& info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

fw::Error failure(const std::filesystem::path& file, const std::string& why) {
  return fw::Error{file.string() + ": " + why};
}

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

fw::Result<std::optional<std::uint32_t>> read_disable_updates_policy(
    const std::filesystem::path& file) {
  FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // Only a path that does not exist counts as no policy; a file that may not be opened is an
    // error.
    if (errno == ENOENT) return std::optional<std::uint32_t>{};
    return failure(file, std::strerror(errno));
  }
  // Checked on the opened file, so a swapped symlink cannot slip a user's file in.
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return failure(file, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return failure(file, "not a regular file");
  if (!only_root_can_write(info)) return failure(file, "writable by others than root");
  // Whoever can write the folder could replace the file, whatever its own mode says.
  struct stat folder {};
  if (stat(file.parent_path().c_str(), &folder) != 0 || !only_root_can_write(folder)) {
    return failure(file, "its folder is writable by others than root");
  }

  std::string text;
  char buffer[4096];
  // read returns 0 at the end of the file. A call interrupted by a signal is repeated, and
  // negative results never reach the cast.
  for (ssize_t n; (n = read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(file, std::strerror(errno));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }

  // With false as the last argument, bad JSON gives a discarded value instead of an exception.
  const auto policy = nlohmann::json::parse(text, nullptr, false);
  if (policy.is_discarded()) return failure(file, "not valid JSON");
  if (!policy.is_object()) return failure(file, "not a JSON object");
  const auto member = policy.find("DisableUpdates");
  if (member == policy.end()) return std::optional<std::uint32_t>{};
  // The range is checked at 64 bits before narrowing, so 4294967296 is refused instead of becoming
  // 0; -1, 1.0 and "1" are refused by type.
  if (member->is_number_unsigned() &&
      member->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    return std::optional<std::uint32_t>{member->get<std::uint32_t>()};
  }
  return failure(file, "DisableUpdates is not a 32-bit unsigned integer");
}

}  // namespace lumor::platform

/*
 * Replaces the running program's file and starts the new one in the same process. The path has to
 * be read with running_executable before replace_executable, and is then used for both the
 * replacement and restart_as. Until the rename succeeds, each failure removes the temporary file
 * and leaves the target as it was.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/plugins/updater_install.hpp"

namespace lumor::fw {
namespace {

// Reads errno, so it must run before any cleanup call that could change it.
Error failed(const std::string& what, const std::filesystem::path& path) {
  return Error{"updater: " + what + " " + path.string() + ": " + std::strerror(errno)};
}

// One write may take only part of the bytes, so the rest is offered again; an interrupted call is
// repeated.
bool write_all(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<std::filesystem::path> running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"updater: cannot find the running program: " + error.message()};
  return path;
}

Status replace_executable(const std::filesystem::path& target, std::span<const unsigned char> bytes) {
  const auto folder = target.parent_path();
  // The same folder means the same file system, which rename needs. For "/opt/tool" the pattern is
  // "/opt/.tool.update-XXXXXX", and mkstemp fills in the last six characters.
  std::string temp = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed("cannot write to the folder", folder);
  struct stat current{};
  // mkstemp creates a file that only its owner can read and write, so the old program's mode is
  // carried over.
  const mode_t mode = ::stat(target.c_str(), &current) == 0 ? (current.st_mode & 07777) : 0755;
  if (::fchmod(fd, mode) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) {
    auto error = failed("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  }
  if (::close(fd) != 0) {
    auto error = failed("cannot write", temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    auto error = failed("cannot replace", target);
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself is only durable once the folder is flushed.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Status restart_as(const std::filesystem::path& executable) {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (std::size_t at = 0; at < text.size();) {
    // Each argument ends in a null byte: "tool\0-v\0" gives "tool" and "-v".
    const auto end = text.find('\0', at);
    args.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  if (args.empty()) args.emplace_back();
  args[0] = executable.string();
  // These pointers lead into the strings of args, which must not change from here on.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  return failed("cannot start", executable);
}

}  // namespace lumor::fw

/*
 * Answers questions about this process from /proc, the environment, its user and groups, and the
 * policy file. token_elevation looks at the effective user alone, while is_administrator also
 * looks at the groups. An ordinary member of "sudo" therefore gets default_ from the first and
 * true from the second.
 */
#include "platform/process.hpp"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/posix/policy_file.hpp"

namespace lumor::platform {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    // Checked before the loop so that text[i + k] stays within the text.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, the smallest code that needs that many bytes. C0 80 decodes to
    // 0, which is below 0x80, and is rejected as overlong.
    constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A group name the system does not know counts as not being a member.
bool in_group(const std::vector<gid_t>& groups, const char* name) {
  const group* entry = getgrnam(name);
  return entry && std::find(groups.begin(), groups.end(), entry->gr_gid) != groups.end();
}

}  // namespace

fw::Result<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fw::Error{"/proc/self/exe: " + error.message()};
  return path;
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  // Text that is not UTF-8 is treated like an unset variable, so callers cannot tell the two
  // apart.
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// Linux has no split token: root holds every right already, anyone else asks through sudo.
fw::Result<Elevation> token_elevation() {
  return geteuid() == 0 ? Elevation::full : Elevation::default_;
}

fw::Result<bool> is_administrator() {
  if (geteuid() == 0) return true;
  // A size of 0 only asks for the number of groups; the second call fills the vector made to that
  // size.
  const int count = getgroups(0, nullptr);
  if (count < 0) return fw::Error{"getgroups failed"};
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (getgroups(count, groups.data()) < 0) return fw::Error{"getgroups failed"};
  // getgroups need not include the effective group, so it is added by hand; a duplicate does no
  // harm to the search.
  groups.push_back(getegid());
  return in_group(groups, "sudo") || in_group(groups, "wheel") || in_group(groups, "admin");
}

fw::Result<std::optional<std::uint32_t>> machine_policy_disable_updates() {
  return read_disable_updates_policy(machine_policy_file);
}

}  // namespace lumor::platform

#pragma once
// What the scheme handler asks of the web tree for every request of the web view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumor::fw {

class Assets {
 public:
  virtual ~Assets() = default;
  // The file's uncompressed bytes, or nothing for a path that is not a key ("/" and folders are not keys).
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;
  // CSP sources for a page: every script hash ("'sha256-…'"), then the page's own list.
  virtual std::vector<std::string> csp_hashes(std::string_view page_path) const = 0;
};

}  // namespace lumor::fw

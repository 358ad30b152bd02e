#pragma once
// A capability: which windows' local pages get which permissions.
#include <string>
#include <vector>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::resolve_acl {

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;   // window-label patterns
  std::vector<std::string> webviews;  // empty: every web view of those windows
  std::vector<std::string> permissions;  // "<manifest>:<permission>", "<manifest>:default" for a default set
};

// Only local capabilities are read: no remote origin is ever granted a command.
fw::Result<Capability> read_capability(const Json& document);

}  // namespace lumor::resolve_acl

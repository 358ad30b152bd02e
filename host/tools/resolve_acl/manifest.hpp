#pragma once
// A permission manifest: the commands of one framework part or plugin and the permissions over them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/acl.hpp"
#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::resolve_acl {

struct Permission {
  std::string name;
  std::vector<std::string> allow;  // commands this permission allows
  std::vector<std::string> deny;   // commands this permission denies
  std::optional<fw::Scope> scope;  // only on permissions that name no command: the plugin's global scope
};

struct Manifest {
  std::string name;    // "core:window", "opener", ...
  std::string plugin;  // the namespace of its commands: "window", "opener"; empty for "core"
  std::vector<std::string> commands;
  std::vector<std::string> default_set;  // own permission names, or "<manifest>:<permission>" of another
  std::map<std::string, Permission, std::less<>> permissions;
};

// "core:<part>" manifests hold the framework's commands of that part; any other manifest is a plugin's.
std::string plugin_of(const std::string& manifest_name);

// Reads and checks one manifest: fields and types, no duplicate, every command with its allow-/deny-
// pair, and the declared counts of commands, permissions and default entries.
fw::Result<Manifest> read_manifest(const Json& document);

}  // namespace lumor::resolve_acl

/*
 * Turns a capability and all manifests into the permission table. `resolve` indexes the manifests
 * by name, checks every default set, then expands the capability's permissions into single ones
 * and writes their commands and scopes to the table. `Expansion` does the following of references,
 * using `find` for each step. The index and the expansions hold pointers into the caller's
 * manifests, so that vector must stay unchanged while they are in use.
 */
#include "tools/resolve_acl/resolve.hpp"

#include <map>
#include <set>
#include <string_view>

namespace lumor::resolve_acl {
namespace {

using ManifestIndex = std::map<std::string, const Manifest*, std::less<>>;

struct Reference {
  const Manifest* manifest = nullptr;
  std::string permission;  // a permission name, or "default"
};

// "core:window:allow-title" names the permission after the last ":" of the manifest before it.
fw::Result<Reference> find(const ManifestIndex& index, std::string_view identifier) {
  // The last colon is the right one because manifest names may hold colons themselves, while
  // `read_permission` refuses them in permission names.
  auto colon = identifier.rfind(':');
  if (colon == std::string_view::npos) return fw::Error{"unknown permission `" + std::string(identifier) + "`"};
  auto manifest = index.find(identifier.substr(0, colon));
  std::string permission(identifier.substr(colon + 1));
  if (manifest == index.end() ||
      (permission != "default" && !manifest->second->permissions.contains(permission)))
    return fw::Error{"unknown permission `" + std::string(identifier) + "`"};
  return Reference{manifest->second, permission};
}

// Collects the single permissions a reference stands for; a default set is followed through.
class Expansion {
 public:
  explicit Expansion(const ManifestIndex& index) : index_(index) {}

  fw::Status add(const std::string& identifier) {
    auto reference = find(index_, identifier);
    if (!reference) return fw::Error{reference.error()};
    const Manifest& manifest = *reference.value().manifest;
    if (reference.value().permission != "default") {
      const Permission& permission = manifest.permissions.find(reference.value().permission)->second;
      // A permission reached twice is kept once, so its scope entries are not appended twice.
      found_.emplace(std::pair{manifest.name, permission.name}, Found{&manifest, &permission});
      return {};
    }
    // Holds only the sets on the current path. If `a:default` leads to `b:default` and back, the
    // second insert fails and the recursion ends.
    if (!open_sets_.insert(identifier).second) return fw::Error{"default set `" + identifier + "` includes itself"};
    for (const auto& entry : manifest.default_set) {
      // An entry without a colon belongs to this manifest: `allow-title` in `core:window` becomes
      // `core:window:allow-title`.
      auto status = add(entry.find(':') == std::string::npos ? manifest.name + ":" + entry : entry);
      if (!status) return fw::Error{"in `" + identifier + "`: " + status.error()};
    }
    // Closed again so that two sets may both include a third without this being taken for a cycle.
    open_sets_.erase(identifier);
    return {};
  }

  struct Found {
    const Manifest* manifest;
    const Permission* permission;
  };
  // Keyed by manifest and permission name, so that scope entries come out in the same order on every run.
  const std::map<std::pair<std::string, std::string>, Found>& found() const { return found_; }

 private:
  const ManifestIndex& index_;
  std::set<std::string> open_sets_;
  std::map<std::pair<std::string, std::string>, Found> found_;
};

// Command `set_title` of plugin `window` becomes `plugin:window|set_title`.
std::string command_key(const Manifest& manifest, const std::string& command) {
  return "plugin:" + manifest.plugin + "|" + command;
}

void append(std::vector<Json>& to, const std::vector<Json>& entries) { to.insert(to.end(), entries.begin(), entries.end()); }

}  // namespace

fw::Result<fw::PermissionTable> resolve(const Capability& capability, const std::vector<Manifest>& manifests) {
  ManifestIndex index;
  for (const auto& manifest : manifests)
    if (!index.emplace(manifest.name, &manifest).second)
      return fw::Error{"manifest `" + manifest.name + "` is defined twice"};

  // Every default set is checked, not only those the capability reaches.
  for (const auto& manifest : manifests) {
    // A fresh expansion for each manifest; what it finds is dropped, only the status matters.
    Expansion check(index);
    if (auto status = check.add(manifest.name + ":default"); !status) return fw::Error{status.error()};
  }

  Expansion granted(index);
  for (const auto& identifier : capability.permissions)
    if (auto status = granted.add(identifier); !status)
      return fw::Error{"capability `" + capability.identifier + "`: " + status.error()};

  // One capability is resolved, so all commands share this grant.
  const fw::Grant grant{true, capability.windows, capability.webviews};
  fw::PermissionTable table;
  for (const auto& [name, found] : granted.found()) {
    const auto* manifest = found.manifest;
    const auto* permission = found.permission;
    // Assigns rather than appends, so a command named by several permissions still has one grant.
    // A command can end up in both `allowed` and `denied`; the table records both and does not
    // choose between them.
    for (const auto& command : permission->allow) table.allowed[command_key(*manifest, command)] = {grant};
    for (const auto& command : permission->deny) table.denied[command_key(*manifest, command)] = {grant};
    if (permission->scope) {
      // Scopes of several permissions of one plugin are joined here, in the order of the map's
      // keys.
      auto& scope = table.global_scopes[manifest->plugin];
      append(scope.allow, permission->scope->allow);
      append(scope.deny, permission->scope->deny);
    }
  }
  return table;
}

}  // namespace lumor::resolve_acl

#pragma once
// Resolves a capability against the permission manifests into the table the framework checks calls with.
#include <vector>

#include "framework/acl.hpp"
#include "framework/result.hpp"
#include "tools/resolve_acl/capability.hpp"
#include "tools/resolve_acl/manifest.hpp"

namespace lumor::resolve_acl {

// Fails on a manifest defined twice, a default set naming a permission no manifest defines (or
// naming itself through others), and a capability permission that no manifest defines.
fw::Result<fw::PermissionTable> resolve(const Capability& capability, const std::vector<Manifest>& manifests);

}  // namespace lumor::resolve_acl

#pragma once
// Writes a resolved permission table as C++ source, so that the program reads it without any parsing of manifests.
#include <string>

#include "framework/acl.hpp"

namespace lumor::resolve_acl {

// The source of `lumor::fw::PermissionTable lumor::permission_table()`, declared in "lib/permissions.hpp".
std::string table_source(const fw::PermissionTable& table);

}  // namespace lumor::resolve_acl

#pragma once
// The permission table of the window "main", resolved at build time from host/capabilities.
#include "framework/acl.hpp"

namespace lumor {
fw::PermissionTable permission_table();
}

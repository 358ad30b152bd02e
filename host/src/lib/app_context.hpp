#pragma once
// The application context: identity, the window "main", the page policy, plugin settings,
// the permission table and the embedded web tree.
#include <memory>

#include "framework/context.hpp"

namespace lumor {

fw::AppConfig app_config();
fw::WindowConfig main_window_config();
fw::PackageInfo package_info();

// Built once at start; `assets` is the embedded web tree (tests pass their own).
fw::Context build_context(std::shared_ptr<const fw::Assets> assets);

}  // namespace lumor

#pragma once
// The framework's own command sets: events, app facts, window and web view readers, paths.
#include <memory>
#include <vector>

#include "framework/plugin.hpp"

namespace lumor::fw {

// Registered by the framework itself before the app's plugins.
std::vector<std::unique_ptr<Plugin>> core_plugins();

// The framework's own version, reported by the app plugin.
inline constexpr const char* framework_version = "1.0.0";

}  // namespace lumor::fw

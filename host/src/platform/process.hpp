#pragma once
// Facts about this process, its user and the machine's policy.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/result.hpp"

namespace lumor::platform {

fw::Result<std::filesystem::path> executable_path();

// The variable's value as UTF-8; nothing when it is unset or not valid text. An empty value
// is returned as the empty text.
std::optional<std::string> environment_variable(const char* name);

// The elevation type of the process token (Windows' TOKEN_ELEVATION_TYPE values).
enum class Elevation { default_ = 1, full = 2, limited = 3 };
fw::Result<Elevation> token_elevation();
fw::Result<bool> is_administrator();

// The machine policy value "DisableUpdates": a number when set, nothing when absent.
// A value of another type, or a policy store others could write, is an error.
fw::Result<std::optional<std::uint32_t>> machine_policy_disable_updates();

}  // namespace lumor::platform

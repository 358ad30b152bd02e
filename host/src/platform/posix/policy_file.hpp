#pragma once
// The Linux stand-in for the machine policy of the registry: a JSON file only root can write.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "framework/result.hpp"

namespace lumor::platform {

inline const std::filesystem::path machine_policy_file = "/etc/lumor/policies.json";

// Reads the integer member "DisableUpdates" (0 to 4294967295) of the policy file. A missing
// file or member is absent; a file or folder that anyone but root could change, unreadable
// JSON, or a member of another type is an error.
fw::Result<std::optional<std::uint32_t>> read_disable_updates_policy(
    const std::filesystem::path& file);

}  // namespace lumor::platform

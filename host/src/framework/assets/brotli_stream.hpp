#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumor::fw {

// Decodes one complete brotli stream into a buffer that starts at the compressed size and doubles as
// needed. A damaged, truncated or over-long stream gives nothing rather than a partial file.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

}  // namespace lumor::fw

#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lumor::embed_web {

inline constexpr int kTextQuality = 11;
// Media that is compressed already (sound, video, pictures, fonts) leaves brotli nothing to take out:
// on such bytes quality 11 gives the same size as quality 5 (12 KB: both 4 bytes over the input) and
// costs about 200 times as long (23 ms against 0.12 ms), which for some 14000 media files is minutes of
// every build. So media gets quality 5 and everything else the best.
inline constexpr int kCompressedMediaQuality = 5;

int compression_quality(std::string_view key);

// One complete brotli stream of `bytes`.
std::vector<std::uint8_t> compress_brotli(std::span<const std::uint8_t> bytes, int quality);

}  // namespace lumor::embed_web

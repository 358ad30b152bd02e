#pragma once
#include <cstdint>
#include <vector>

namespace lumor::fw {

// A picture as RGBA bytes, row by row from the top.
struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace lumor::fw

#pragma once
// An IPv4 address as the system stores it (network byte order), from its four octets.
#include <array>
#include <cstdint>
#include <cstring>

namespace lumor::platform {

inline std::uint32_t from_octets(std::array<unsigned char, 4> octets) {
  std::uint32_t word;
  std::memcpy(&word, octets.data(), sizeof word);
  return word;
}

}  // namespace lumor::platform

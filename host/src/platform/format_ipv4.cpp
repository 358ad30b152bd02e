#include <array>
#include <cstring>

#include "platform/network.hpp"

namespace lumor::platform {

std::string format_ipv4(std::uint32_t network_order) {
  std::array<unsigned char, 4> octets{};
  std::memcpy(octets.data(), &network_order, octets.size());
  std::string text;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(octets[i]);
  }
  return text;
}

}  // namespace lumor::platform

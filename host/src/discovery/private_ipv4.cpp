/*
 * Picks the private IPv4 addresses out of the machine's adapter listing. Addresses arrive in
 * network byte order and are converted once, so the range test and the sorting both work on
 * host-order numbers.
 */
#include "discovery/private_ipv4.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumor::discovery {

namespace {
// Works from the bytes in memory, so the host's endianness does not matter: 192, 168, 1, 5 gives
// 0xC0A80105.
std::uint32_t to_host_order(std::uint32_t network_order) {
  std::array<unsigned char, 4> octets{};
  std::memcpy(octets.data(), &network_order, octets.size());
  return std::uint32_t{octets[0]} << 24 | std::uint32_t{octets[1]} << 16 | std::uint32_t{octets[2]} << 8 |
         std::uint32_t{octets[3]};
}
}  // namespace

bool is_private_ipv4(std::uint32_t host_order) {
  const auto first = host_order >> 24;
  const auto second = (host_order >> 16) & 0xFF;
  return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

std::vector<std::uint32_t> private_ipv4_among(const std::vector<platform::AdapterAddress>& addresses) {
  std::vector<std::uint32_t> found;
  for (const auto& address : addresses) {
    if (!address.ipv4) continue;
    const auto host_order = to_host_order(address.ipv4_address);
    if (is_private_ipv4(host_order)) found.push_back(host_order);
  }
  // std::unique removes only neighbouring equals, so the sort must come first.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<std::uint32_t> private_ipv4_addresses() {
  auto addresses = platform::all_adapter_addresses();
  if (!addresses) return {};
  return private_ipv4_among(addresses.value());
}

}  // namespace lumor::discovery

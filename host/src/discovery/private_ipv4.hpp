#pragma once
// Private IPv4 addresses (10/8, 172.16/12, 192.168/16), as host-order 32-bit numbers.
#include <cstdint>
#include <vector>

#include "platform/network.hpp"

namespace lumor::discovery {

bool is_private_ipv4(std::uint32_t host_order);

// The machine's private IPv4 addresses, ascending and without duplicates; empty when the
// adapters cannot be listed.
std::vector<std::uint32_t> private_ipv4_addresses();

// The same selection from a given listing.
std::vector<std::uint32_t> private_ipv4_among(const std::vector<platform::AdapterAddress>& addresses);

}  // namespace lumor::discovery

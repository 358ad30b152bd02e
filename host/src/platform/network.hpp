#pragma once
// Network facts of the operating system, read fresh on every call.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace lumor::platform {

// One row of the IPv4 routing table, as the system lists it (unsorted).
struct Route {
  std::uint32_t destination = 0;  // network byte order, 0 for a default route
  std::uint32_t mask = 0;         // network byte order
  std::uint32_t interface_index = 0;
};

// One adapter with its IPv4 unicast addresses in the system's order.
struct Adapter {
  std::uint32_t interface_index = 0;
  std::string name;                         // UTF-8
  std::vector<std::uint32_t> ipv4_unicast;  // network byte order
};

// Every unicast address of every adapter, both families; IPv6 ones are kept so callers filter.
struct AdapterAddress {
  bool ipv4 = false;
  std::uint32_t ipv4_address = 0;  // network byte order, valid when ipv4
};

fw::Result<std::vector<Route>> ipv4_routes();
// Adapters in the order the system lists them, also those without an IPv4 address.
fw::Result<std::vector<Adapter>> ipv4_adapters();
fw::Result<std::vector<AdapterAddress>> all_adapter_addresses();

// Dotted decimal, first octet first.
std::string format_ipv4(std::uint32_t network_order);

}  // namespace lumor::platform

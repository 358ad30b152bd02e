#pragma once
// The LAN address the join code is made from: the IPv4 address of the default route's adapter.
#include <optional>
#include <string>
#include <vector>

#include "platform/network.hpp"

namespace lumor::classroom {

// Reads the system's tables afresh; nothing when they cannot be read or hold no such address.
std::optional<std::string> lan_address();

// The decision on given tables: the first IPv4 address, in adapter order, of an adapter that
// carries a route to 0.0.0.0. Metrics, masks and adapter state are deliberately not looked at.
std::optional<std::string> lan_address_in(const std::vector<platform::Route>& routes,
                                          const std::vector<platform::Adapter>& adapters);

}  // namespace lumor::classroom

/*
 * Picks the address by matching routes to adapters through their interface index. Reading the
 * system's tables is kept apart from the decision, which depends only on its arguments.
 */
#include "classroom/lan_address.hpp"

#include <algorithm>

namespace lumor::classroom {

std::optional<std::string> lan_address_in(const std::vector<platform::Route>& routes,
                                          const std::vector<platform::Adapter>& adapters) {
  std::vector<std::uint32_t> default_route_interfaces;
  for (const auto& route : routes) {
    if (route.destination == 0) default_route_interfaces.push_back(route.interface_index);
  }
  for (const auto& adapter : adapters) {
    const bool carries_default_route =
        std::find(default_route_interfaces.begin(), default_route_interfaces.end(), adapter.interface_index) !=
        default_route_interfaces.end();
    // Adapter order decides, not route order: with default routes on interfaces 7 and 3 and
    // adapters listed as 3, 7, adapter 3 is taken. If it has no IPv4 address, the search goes on
    // to 7.
    if (carries_default_route && !adapter.ipv4_unicast.empty()) {
      return platform::format_ipv4(adapter.ipv4_unicast.front());
    }
  }
  return std::nullopt;
}

std::optional<std::string> lan_address() {
  auto routes = platform::ipv4_routes();
  if (!routes) return std::nullopt;
  auto adapters = platform::ipv4_adapters();
  if (!adapters) return std::nullopt;
  return lan_address_in(routes.value(), adapters.value());
}

}  // namespace lumor::classroom

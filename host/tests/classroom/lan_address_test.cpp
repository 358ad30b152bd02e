/*
 * Checks which address is picked for pupils to reach this computer on, using made-up routes and
 * adapters so that the real network plays no part. Each case gives both lists and the expected
 * text, or nothing when no adapter qualifies.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "classroom/lan_address.hpp"

namespace lumor::classroom {
namespace {

using platform::Adapter;
using platform::Route;

std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) {
  const unsigned char octets[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                   static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
  std::uint32_t network_order;
  std::memcpy(&network_order, octets, 4);
  return network_order;
}

TEST(LanAddress, FirstIpv4OfTheFirstListedAdapterWithADefaultRoute) {
  const Route lan_net{ip(192, 168, 1, 0), ip(255, 255, 255, 0), 2};
  struct Case {
    const char* name;
    std::vector<Route> routes;
    std::vector<Adapter> adapters;
    std::optional<std::string> expected;
  };
  // A route's third number refers to an adapter's first. With default routes for 3 and then 2,
  // adapter 2 still wins because it is listed first among the adapters.
  const std::vector<Case> cases = {
      {"no routes at all", {}, {{2, "eth0", {ip(192, 168, 1, 5)}}}, std::nullopt},
      {"only a network route", {lan_net}, {{2, "eth0", {ip(192, 168, 1, 5)}}}, std::nullopt},
      {"default route", {lan_net, {0, 0, 2}}, {{1, "lo", {ip(127, 0, 0, 1)}}, {2, "eth0", {ip(192, 168, 1, 5)}}},
       "192.168.1.5"},
      {"first address of the chain", {{0, 0, 2}}, {{2, "eth0", {ip(10, 0, 0, 7), ip(10, 0, 0, 8)}}}, "10.0.0.7"},
      {"adapter order wins over route order", {{0, 0, 3}, {0, 0, 2}},
       {{2, "wlan0", {ip(10, 1, 1, 1)}}, {3, "eth0", {ip(10, 2, 2, 2)}}}, "10.1.1.1"},
      {"default adapter without IPv4 falls to the next default one", {{0, 0, 2}, {0, 0, 3}},
       {{2, "tun0", {}}, {3, "eth0", {ip(10, 2, 2, 2)}}}, "10.2.2.2"},
      {"default adapter without IPv4", {{0, 0, 2}}, {{2, "tun0", {}}, {3, "eth0", {ip(10, 2, 2, 2)}}}, std::nullopt},
      {"mask is not examined", {{0, ip(255, 0, 0, 0), 2}}, {{2, "eth0", {ip(169, 254, 3, 4)}}}, "169.254.3.4"},
  };
  for (const auto& c : cases) EXPECT_EQ(lan_address_in(c.routes, c.adapters), c.expected) << c.name;
}

}  // namespace
}  // namespace lumor::classroom

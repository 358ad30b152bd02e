// Runs inside the namespace that network_fixture.sh builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "octets.hpp"
#include "platform/network.hpp"

namespace lumor::platform {
namespace {

// Addresses the fixture script is expected to have set up, kept in network byte order so that they
// compare directly with the words the platform functions return. The a0 adapter has two of them
// and b0 one.
const std::uint32_t loopback = from_octets({127, 0, 0, 1});
const std::uint32_t a0_first = from_octets({10, 20, 0, 2});
const std::uint32_t a0_second = from_octets({10, 20, 0, 3});
const std::uint32_t b0_address = from_octets({192, 168, 30, 2});

// Reads the adapter list anew before each test. A skip or a failed assertion in SetUp keeps the
// test body from running, so the bodies can rely on adapters_ having been read.
class NetworkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LUMOR_NETWORK_FIXTURE")) GTEST_SKIP() << "run through network_fixture.sh";
    auto read = ipv4_adapters();
    ASSERT_TRUE(read.ok()) << read.error();
    adapters_ = std::move(read.value());
  }

  // Finds the adapter that holds an address, or returns adapters_.end() when none does. The
  // iterator points into adapters_ and also serves as a position in the list.
  std::vector<Adapter>::const_iterator adapter_with(std::uint32_t address) const {
    return std::find_if(adapters_.begin(), adapters_.end(), [&](const Adapter& adapter) {
      const auto& list = adapter.ipv4_unicast;
      return std::find(list.begin(), list.end(), address) != list.end();
    });
  }

  std::vector<Adapter> adapters_;
};

TEST_F(NetworkFixture, AdaptersComeInSystemOrderWithTheirAddressesInOrder) {
  const auto a0 = adapter_with(a0_first);
  const auto b0 = adapter_with(b0_address);
  ASSERT_NE(a0, adapters_.end());
  ASSERT_NE(b0, adapters_.end());
  ASSERT_NE(adapter_with(loopback), adapters_.end());
  // Both iterators belong to the same vector, so this compares their places in the list.
  EXPECT_LT(a0, b0) << "a0 was created first";
  EXPECT_EQ(a0->ipv4_unicast, (std::vector<std::uint32_t>{a0_first, a0_second}));
  EXPECT_EQ(b0->ipv4_unicast, (std::vector<std::uint32_t>{b0_address}));
  EXPECT_NE(a0->interface_index, b0->interface_index);
  std::set<std::uint32_t> indexes;
  for (const auto& adapter : adapters_) indexes.insert(adapter.interface_index);
  // A repeated index would shrink the set. With two addresses on a0, this shows that they share
  // one entry instead of producing two.
  EXPECT_EQ(indexes.size(), adapters_.size()) << "one entry per adapter";
}

TEST_F(NetworkFixture, RoutesNameTheAdaptersOfBothDefaultRoutes) {
  const auto routes = ipv4_routes();
  ASSERT_TRUE(routes.ok()) << routes.error();
  // A multiset keeps repeats, so a default route reported twice for one adapter would fail the
  // comparison below.
  std::multiset<std::uint32_t> default_route_indexes;
  bool a0_subnet = false;
  for (const auto& route : routes.value()) {
    // Destination 0 marks a default route.
    if (route.destination == 0) default_route_indexes.insert(route.interface_index);
    if (route.destination == from_octets({10, 20, 0, 0}) &&
        route.mask == from_octets({255, 255, 255, 0})) {
      a0_subnet = route.interface_index == adapter_with(a0_first)->interface_index;
    }
  }
  EXPECT_EQ(default_route_indexes,
            (std::multiset<std::uint32_t>{adapter_with(a0_first)->interface_index,
                                          adapter_with(b0_address)->interface_index}));
  EXPECT_TRUE(a0_subnet) << "the subnet route of a0 with its mask";
}

// The first adapter in the list that carries a default route wins, whatever the metrics.
TEST_F(NetworkFixture, FirstListedAdapterWithADefaultRouteIsTheWorseMetricOne) {
  const auto routes = ipv4_routes();
  ASSERT_TRUE(routes.ok()) << routes.error();
  const auto carries_default = [&](const Adapter& adapter) {
    return std::any_of(routes.value().begin(), routes.value().end(), [&](const Route& route) {
      return route.destination == 0 && route.interface_index == adapter.interface_index;
    });
  };
  // The search follows the order of adapters_ and never looks at a metric. It should stop at a0,
  // whose first address is 10.20.0.2.
  const auto first = std::find_if(adapters_.begin(), adapters_.end(), carries_default);
  ASSERT_NE(first, adapters_.end());
  ASSERT_FALSE(first->ipv4_unicast.empty());
  EXPECT_EQ(format_ipv4(first->ipv4_unicast.front()), "10.20.0.2");
}

TEST_F(NetworkFixture, AllAdapterAddressesHoldEveryIpv4Address) {
  const auto addresses = all_adapter_addresses();
  ASSERT_TRUE(addresses.ok()) << addresses.error();
  std::multiset<std::uint32_t> ipv4;
  for (const auto& address : addresses.value()) {
    // Entries of other address families are left out. Since the multiset keeps duplicates, an
    // address listed twice fails the test just as a missing one does.
    if (address.ipv4) ipv4.insert(address.ipv4_address);
  }
  EXPECT_EQ(ipv4, (std::multiset<std::uint32_t>{loopback, a0_first, a0_second, b0_address}));
}

}  // namespace
}  // namespace lumor::platform

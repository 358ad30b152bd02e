/*
 * Checks that format_ipv4 writes an address held in network byte order as dotted decimal,
 * including both ends of the 32-bit range.
 */
#include <gtest/gtest.h>

#include "octets.hpp"
#include "platform/network.hpp"

namespace lumor::platform {
namespace {

TEST(FormatIpv4, WritesTheFirstOctetFirst) {
  EXPECT_EQ(format_ipv4(from_octets({192, 168, 1, 20})), "192.168.1.20");
  EXPECT_EQ(format_ipv4(from_octets({10, 0, 0, 1})), "10.0.0.1");
  EXPECT_EQ(format_ipv4(0), "0.0.0.0");
  EXPECT_EQ(format_ipv4(0xFFFFFFFF), "255.255.255.255");
}

}  // namespace
}  // namespace lumor::platform

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/network.hpp"

namespace lumor::platform {
namespace {

std::uint32_t from_octets(std::array<unsigned char, 4> octets) {
  std::uint32_t word;
  std::memcpy(&word, octets.data(), sizeof word);
  return word;
}

TEST(FormatIpv4, WritesTheFirstOctetFirst) {
  EXPECT_EQ(format_ipv4(from_octets({192, 168, 1, 20})), "192.168.1.20");
  EXPECT_EQ(format_ipv4(from_octets({10, 0, 0, 1})), "10.0.0.1");
  EXPECT_EQ(format_ipv4(0), "0.0.0.0");
  EXPECT_EQ(format_ipv4(0xFFFFFFFF), "255.255.255.255");
}

}  // namespace
}  // namespace lumor::platform

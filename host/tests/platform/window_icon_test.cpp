// The program's icon as the windows get it: the picture drawn in icons/lumor.svg.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window_icon.hpp"

namespace lumor::platform {
namespace {

TEST(WindowIcon, IsTheProgramsPictureAsRgba) {
  const auto icon = window_icon();
  ASSERT_TRUE(icon.ok()) << icon.error();
#if defined(_WIN32)
  // The system's large-icon size (wine gives 32).
  EXPECT_EQ(icon.value().width, 32u);
#else
  EXPECT_EQ(icon.value().width, 64u);
#endif
  const auto& image = icon.value();
  EXPECT_EQ(image.height, image.width);
  ASSERT_EQ(image.rgba.size(), std::size_t{image.width} * image.height * 4);
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &image.rgba[(std::size_t{y} * image.width + x) * 4]; };
  // Transparent outside the rounded frame; the dog's brown forehead above the middle, red before blue.
  EXPECT_EQ(pixel(0, 0)[3], 0);
  const auto* face = pixel(image.width / 2, image.height * 90 / 256);
  EXPECT_EQ(face[3], 255);
  EXPECT_NEAR(face[0], 0xc9, 24);
  EXPECT_NEAR(face[1], 0x8a, 24);
  EXPECT_NEAR(face[2], 0x4b, 24);
}

}  // namespace
}  // namespace lumor::platform

// A program whose icon group holds a two-colour icon only.
#include <gtest/gtest.h>

#include "platform/window_icon.hpp"

namespace lumor::platform {
namespace {

TEST(WindowIcon, RefusesAMonochromeIcon) {
  const auto icon = window_icon();
  ASSERT_FALSE(icon.ok());
  EXPECT_EQ(icon.error(), "monochrome icons are not supported");
}

}  // namespace
}  // namespace lumor::platform

/*
 * Checks which key presses focus_lock_key_verdict swallows and which it passes on, given the
 * virtual key and the state of Alt and Ctrl. A table of named combinations covers the keys with
 * special treatment and their near misses, and a sweep over the other one-byte codes expects each
 * to pass. A key that gains special treatment needs rows in the table and its code in the sweep's
 * list of exceptions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/keyboard.hpp"

namespace lumor::platform {
namespace {

struct KeyCase {
  const char* keys;
  std::uint32_t virtual_key;
  bool alt_down;
  bool ctrl_down;
  KeyVerdict verdict;
};

constexpr auto swallow = KeyVerdict::swallow;
constexpr auto pass = KeyVerdict::pass;

// Shift never reaches the decision, so Alt+Shift+Tab is Alt+Tab and Ctrl+Shift+Esc is Ctrl+Esc.
const KeyCase key_table[] = {
    {"Left Windows", 0x5B, false, false, swallow},
    {"Right Windows", 0x5C, false, false, swallow},
    {"Applications", 0x5D, false, false, swallow},
    {"Ctrl+Alt+Left Windows", 0x5B, true, true, swallow},
    {"Alt+Tab", 0x09, true, false, swallow},
    {"Ctrl+Alt+Tab", 0x09, true, true, swallow},
    {"Alt+F4", 0x73, true, false, swallow},
    {"Alt+Esc", 0x1B, true, false, swallow},
    {"Ctrl+Esc", 0x1B, false, true, swallow},
    {"Ctrl+Alt+Esc", 0x1B, true, true, swallow},
    {"Tab", 0x09, false, false, pass},
    {"Ctrl+Tab", 0x09, false, true, pass},
    {"F4", 0x73, false, false, pass},
    {"Ctrl+F4", 0x73, false, true, pass},
    {"Esc", 0x1B, false, false, pass},
    {"letter A", 0x41, false, false, pass},
    {"Alt+A", 0x41, true, false, pass},
    {"Ctrl+A", 0x41, false, true, pass},
    {"Alt+F3", 0x72, true, false, pass},
    {"Alt+Space", 0x20, true, false, pass},
    {"Shift", 0x10, false, false, pass},
    {"Ctrl", 0x11, false, true, pass},
    {"Alt", 0x12, true, false, pass},
    {"Left Alt", 0xA4, true, false, pass},
    {"Left Ctrl", 0xA2, true, true, pass},
    {"Right Shift", 0xA1, true, true, pass},
    {"code beyond a byte", 0x15B, false, false, pass},
};

TEST(FocusLockKeyVerdict, FollowsTheKeyTable) {
  // The row with code 0x15B has the low byte of Left Windows, 0x5B, yet must pass, so the verdict
  // may not cut the code down to a byte.
  for (const auto& row : key_table) {
    EXPECT_EQ(focus_lock_key_verdict({row.virtual_key, row.alt_down}, row.ctrl_down), row.verdict)
        << row.keys;
  }
}

TEST(FocusLockKeyVerdict, PassesEveryKeyOutsideTheTable) {
  const std::uint32_t listed[] = {0x09, 0x1B, 0x5B, 0x5C, 0x5D, 0x73};
  for (std::uint32_t key = 0; key < 0x100; ++key) {
    if (std::find(std::begin(listed), std::end(listed), key) != std::end(listed)) continue;
    // Bit 0 stands for Alt and bit 1 for Ctrl, so 0 to 3 runs through the four combinations; 2,
    // for example, is Ctrl alone.
    for (int modifiers = 0; modifiers < 4; ++modifiers) {
      EXPECT_EQ(focus_lock_key_verdict({key, (modifiers & 1) != 0}, (modifiers & 2) != 0), pass)
          << "key " << key << " modifiers " << modifiers;
    }
  }
}

}  // namespace
}  // namespace lumor::platform

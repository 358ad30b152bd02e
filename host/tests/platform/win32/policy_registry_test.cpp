/*
 * Writes the DisableUpdates policy into the machine hive in various types and checks how
 * machine_policy_disable_updates reads it back. Three outcomes are told apart: a number, success
 * with no value when the key or the value is missing, and an error for a value of another type.
 * The key is deleted before each case, so nothing carries over from the one before. Writing to
 * this hive needs administrator rights.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/process.hpp"

namespace lumor::platform {
namespace {

constexpr const wchar_t* policy_key = L"SOFTWARE\\Policies\\Lumor";

// The result is ignored because the key may not exist yet. Deleting the key takes its values with
// it.
void delete_policy_key(REGSAM view) {
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, policy_key, view, 0);
}

void write_policy(REGSAM view, DWORD type, const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, policy_key, 0, nullptr, 0, KEY_SET_VALUE | view,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // EXPECT rather than ASSERT, so that a failed write still reaches RegCloseKey.
  EXPECT_EQ(RegSetValueExW(key, L"DisableUpdates", 0, type, data.data(),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Gives the bytes in memory order, which is little-endian on Windows: 1 becomes 01 00 00 00.
std::vector<BYTE> dword(DWORD value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return {bytes, bytes + sizeof value};
}

// Includes the terminator, as REG_SZ data should. L"1" is therefore four bytes long, the size of a
// DWORD, so a reader that checked only the size would accept it.
std::vector<BYTE> wide_string(const wchar_t* text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text);
  return {bytes, bytes + (wcslen(text) + 1) * sizeof(wchar_t)};
}

struct PolicyCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> data;
  bool read_ok;
  std::optional<std::uint32_t> value;
};

// One test, so that no two processes change the machine hive at the same time.
TEST(MachinePolicy, ReadsOnlyADwordOfTheMachineHive) {
  const PolicyCase cases[] = {
      {"DWORD 1", REG_DWORD, dword(1), true, 1},
      {"DWORD 0", REG_DWORD, dword(0), true, 0},
      {"DWORD 0xFFFFFFFF", REG_DWORD, dword(0xFFFFFFFF), true, 0xFFFFFFFFu},
      {"REG_SZ \"1\"", REG_SZ, wide_string(L"1"), false, std::nullopt},
      {"REG_QWORD 1", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false, std::nullopt},
      {"REG_BINARY of four bytes", REG_BINARY, {1, 0, 0, 0}, false, std::nullopt},
      {"REG_DWORD_BIG_ENDIAN 1", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, false, std::nullopt},
  };
  for (const auto& row : cases) {
    // The 64-bit view is named explicitly, so the key is the same one whether the test is built
    // for 32 or 64 bits.
    delete_policy_key(KEY_WOW64_64KEY);
    write_policy(KEY_WOW64_64KEY, row.type, row.data);
    const auto read = machine_policy_disable_updates();
    EXPECT_EQ(read.ok(), row.read_ok) << row.name;
    if (read.ok()) {
      EXPECT_EQ(read.value(), row.value) << row.name;
    }
  }

  delete_policy_key(KEY_WOW64_64KEY);
  auto read = machine_policy_disable_updates();
  ASSERT_TRUE(read.ok()) << "missing key: " << read.error();
  EXPECT_EQ(read.value(), std::nullopt);

  // Creates the key without the value, the second way in which a policy can be unset.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, policy_key, 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  read = machine_policy_disable_updates();
  ASSERT_TRUE(read.ok()) << "missing value: " << read.error();
  EXPECT_EQ(read.value(), std::nullopt);
  delete_policy_key(KEY_WOW64_64KEY);
}

}  // namespace
}  // namespace lumor::platform

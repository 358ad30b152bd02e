// What windres put into the program: its version and its manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace lumor::platform {
namespace {

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto path = executable_path().value().wstring();
    DWORD ignored = 0;
    // The size is 0 when the program has no version resource, which leaves `data` empty for the
    // assertion below.
    data.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
  }
  // Looks up one string of the version block, or answers "(none)" when it is missing or empty. The
  // middle of the path names the language and character set block, so the resource must store its
  // strings under exactly that name.
  std::wstring text(const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const auto key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0) return L"(none)";
    // The length counts the terminator: "0.6.1" is reported as 6, so 5 characters are copied.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
  }
  // Must outlive each lookup, as VerQueryValueW returns pointers into this buffer.
  std::vector<char> data;
};

TEST_F(VersionResource, NamesTheProductItsVersionAndItsMaker) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so this is major 0 in the high word and minor 6 in the low
  // one. The LS half holds 1 and 0 in the same way, which makes 0.6.1.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(6, 0));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(6, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 1));
  EXPECT_EQ(text(L"FileVersion"), L"0.6.1");
  EXPECT_EQ(text(L"ProductVersion"), L"0.6.1");
  EXPECT_EQ(text(L"FileDescription"), L"Lumor");
  EXPECT_EQ(text(L"ProductName"), L"Lumor");
  EXPECT_EQ(text(L"CompanyName"), LUMOR_AUTHORS);
  EXPECT_EQ(text(L"LegalCopyright"), LUMOR_AUTHORS);
}

TEST(Manifest, DependsOnCommonControlsSix) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  // The length comes from the resource itself, because its bytes need not end with a terminator.
  const std::string manifest(bytes, SizeofResource(nullptr, found));
  const auto dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos);
  // Cuts out the first dependency only, so the same name or version elsewhere in the manifest
  // cannot satisfy the checks.
  const auto identity = manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
  EXPECT_NE(identity.find(R"(name="Microsoft.Windows.Common-Controls")"), std::string::npos) << identity;
  EXPECT_NE(identity.find(R"(version="6.0.0.0")"), std::string::npos) << identity;
}

}  // namespace
}  // namespace lumor::platform

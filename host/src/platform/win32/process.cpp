/*
 * Answers questions about the running process and its machine: where the executable lies, what an
 * environment variable holds, how far the user's token is elevated, and what the machine policy
 * says about updates. Each function asks Windows afresh and keeps no state between calls. Failed
 * system calls come back as errors naming the call and its code, while a missing variable or
 * policy is an ordinary empty answer.
 */
#include "platform/process.hpp"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.hpp"

namespace lumor::platform {
namespace {

std::string system_message(const char* call, DWORD code) {
  return std::string(call) + " failed with error " + std::to_string(code);
}

// Closes the token handle on each way out of token_elevation. It cannot be copied, since two
// owners would close the same handle twice. Filling out() a second time would lose the first
// handle without closing it.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle_) CloseHandle(handle_);
  }
  HANDLE* out() { return &handle_; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

fw::Result<std::filesystem::path> executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) return fw::Error{system_message("GetModuleFileNameW", GetLastError())};
    // On truncation the call returns the full buffer size, so only a smaller length means the path
    // fitted. With 260 characters a result of 260 leads to another try with 520.
    if (length < size) {
      path.resize(length);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);  // truncated: try again with room to spare
  }
}

std::optional<std::string> environment_variable(const char* name) {
  // Widens byte by byte, which is right for ASCII names only.
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  std::wstring value;
  for (DWORD needed = 1;;) {
    value.resize(needed);
    // A length of zero means either an empty value or a failure, and success need not reset the
    // last error. Clearing it first keeps an old code from making an empty value look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // For the value "abc" the first round offers 1 character and gets 4 back, the second offers 4
    // and gets 3, which fits.
    if (length < needed) {
      value.resize(length);
      return utf8_from_wide(value);
    }
    needed = length;  // the size asked for includes the terminating zero
  }
}

fw::Result<Elevation> token_elevation() {
  Handle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) {
    return fw::Error{system_message("OpenProcessToken", GetLastError())};
  }
  TOKEN_ELEVATION_TYPE type{};
  DWORD length = 0;
  if (!GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &length)) {
    return fw::Error{system_message("GetTokenInformation", GetLastError())};
  }
  switch (type) {
    case TokenElevationTypeDefault:
      return Elevation::default_;
    case TokenElevationTypeFull:
      return Elevation::full;
    case TokenElevationTypeLimited:
      return Elevation::limited;
  }
  return fw::Error{"unknown token elevation type " + std::to_string(type)};
}

fw::Result<bool> is_administrator() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
    return fw::Error{system_message("AllocateAndInitializeSid", GetLastError())};
  }
  BOOL member = FALSE;
  const BOOL asked = CheckTokenMembership(nullptr, administrators, &member);
  // Saved before FreeSid, which may change the last error.
  const DWORD error = GetLastError();
  FreeSid(administrators);
  if (!asked) return fw::Error{system_message("CheckTokenMembership", error)};
  return member != FALSE;
}

fw::Result<std::optional<std::uint32_t>> machine_policy_disable_updates() {
  HKEY key = nullptr;
  // The 64-bit view is named so that a 32-bit build would read the same key.
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\Lumor", 0,
                                 KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
  if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::uint32_t>{};
  if (status != ERROR_SUCCESS) return fw::Error{system_message("RegOpenKeyExW", status)};
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  status = RegQueryValueExW(key, L"DisableUpdates", nullptr, &type,
                            reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::uint32_t>{};
  // A value longer than four bytes gives ERROR_MORE_DATA. The type is checked as well because the
  // string "1" with its terminator also takes exactly four bytes.
  if (status == ERROR_MORE_DATA ||
      (status == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value))) {
    return fw::Error{"DisableUpdates is not a DWORD"};
  }
  if (status != ERROR_SUCCESS) return fw::Error{system_message("RegQueryValueExW", status)};
  return std::optional<std::uint32_t>{value};
}

}  // namespace lumor::platform

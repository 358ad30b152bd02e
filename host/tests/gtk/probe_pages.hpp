#pragma once
// The fixture pages of each probe scenario, and the policy's hash of a script.
#include <functional>
#include <map>
#include <string>

namespace probe {

using Files = std::map<std::string, std::string, std::less<>>;

inline constexpr const char* style_nonce_placeholder = "__PROBE_STYLE_NONCE__";

// "'sha256-<Base64 of the digest>'"
std::string csp_hash(const std::string& bytes);

Files bridge_pages();
Files csp_pages();
Files navigation_pages();
Files background_pages();
Files storage_pages(bool write);
Files dialog_pages();
Files print_pages();
Files plain_pages();

}  // namespace probe

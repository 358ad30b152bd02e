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
// Files of several read buffers, a short one and an empty one, fetched together and checked byte by
// byte, with the page's module and style sheet; "/data/damaged.bin" is to be stored cut short.
Files streaming_pages();
// The bytes of "/data/big.bin", which the page computes the same way.
std::string streaming_big_file();

}  // namespace probe

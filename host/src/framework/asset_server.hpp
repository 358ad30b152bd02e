#pragma once
// Answers one request of the web view from the embedded tree; backends only copy the answer out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.hpp"

namespace lumor::fw {

struct AssetResponse {
  int status = 200;
  std::string mime;
  std::vector<std::uint8_t> body;
  std::optional<std::string> content_security_policy;  // HTML pages only
};

// The policy sent with one page: the configured directives, the style nonce added to style-src, and
// a script-src of default-src's sources followed by the script hashes.
std::string content_security_policy(const SecurityConfig& security, const std::vector<std::string>& script_hashes,
                                    std::string_view style_nonce);

std::string mime_type(std::string_view path);
// A page: answered whole, with its policy and a fresh style nonce.
bool is_page(std::string_view path);

// A fresh random nonce in Base64.
std::string new_style_nonce();

// `path` is the request path ("/index.html"); query and fragment are ignored.
AssetResponse serve_asset(const Context& context, std::string_view path);

struct AssetStream {
  std::string mime;
  BrotliReader reader;
};

// A file that is not a page, as a reader for the web view to decode as it reads. Nothing for a page
// (it needs its policy and nonce, so `serve_asset` answers it whole), for a path that is not a key and
// for a tree that cannot hand out readers; `serve_asset` answers all of those.
std::optional<AssetStream> stream_asset(const Context& context, std::string_view path);

}  // namespace lumor::fw

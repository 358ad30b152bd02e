/*
 * Answers the web view's file requests from the context's asset tree. serve_asset cuts off the
 * query, fetches the decoded bytes and turns a miss into a 404. For an HTML page it also makes a
 * nonce, writes it into the body and puts the same value into the policy, so body and policy must
 * come from one call. stream_asset takes the other files and hands out a reader instead; where it
 * returns nothing, serve_asset still gives a full answer.
 */
#include "framework/asset_server.hpp"

#include <array>
#include <map>
#include <random>

namespace lumor::fw {

std::string content_security_policy(const SecurityConfig& security, const std::vector<std::string>& script_hashes,
                                    std::string_view style_nonce) {
  std::string policy;
  auto directive = [&](std::string_view name, const std::vector<std::string>& sources, std::string_view extra) {
    if (!policy.empty()) policy += "; ";
    policy += name;
    for (const auto& source : sources) (policy += ' ') += source;
    if (!extra.empty()) (policy += ' ') += extra;
  };
  const std::string nonce_source = style_nonce.empty() ? "" : "'nonce-" + std::string(style_nonce) + "'";
  std::vector<std::string> script_sources;
  for (const auto& d : security.csp) {
    // The nonce joins a configured style-src only; with no such directive it appears nowhere in
    // the policy. The sources of default-src are kept for the script-src built below.
    directive(d.name, d.sources, d.name == "style-src" ? nonce_source : "");
    if (d.name == "default-src") script_sources = d.sources;
  }
  // Scripts were under default-src; a script-src replaces it for them, so it keeps its sources.
  // WebKit matches hashes only against inline scripts and elements with integrity attributes, never
  // against module imports, so without 'self' the app's own chunks would be refused.
  script_sources.insert(script_sources.end(), script_hashes.begin(), script_hashes.end());
  // Without hashes no script-src is added here. With default-src 'self' and one hash H, the policy
  // ends in "; script-src 'self' H".
  if (!script_hashes.empty()) directive("script-src", script_sources, "");
  return policy;
}

std::string mime_type(std::string_view path) {
  static const std::map<std::string_view, std::string_view> types = {
      {".html", "text/html"},        {".js", "text/javascript"},         {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},              {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".webp", "image/webp"},            {".ico", "image/x-icon"},
      {".mp3", "audio/mpeg"},        {".mp4", "video/mp4"},              {".woff2", "font/woff2"},
      {".woff", "font/woff"},        {".txt", "text/plain"},             {".md", "text/markdown"},
      {".wasm", "application/wasm"},
  };
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "/v1.2/readme" the dot is at 3 and the
  // slash at 5, so the file has no extension and gets the generic type.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
  // The match is case-sensitive: ".HTML" is not found, so is_page is false for such a path as
  // well.
  auto it = types.find(path.substr(dot));
  return std::string(it == types.end() ? "application/octet-stream" : it->second);
}

std::string new_style_nonce() {
  // 18 random bytes are exactly 24 Base64 characters, so there is no padding to write.
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::random_device source;
  std::array<std::uint8_t, 18> raw{};
  for (auto& byte : raw) byte = static_cast<std::uint8_t>(source());
  std::string text;
  for (std::size_t i = 0; i < raw.size(); i += 3) {
    // Three bytes make 24 bits, read as four 6-bit indexes from the top: the bytes 1, 2, 3 give
    // 0x010203 and the indexes 0, 16, 8, 3, which is "AQID".
    std::uint32_t group = (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += alphabet[(group >> shift) & 63];
  }
  return text;
}

namespace {

void replace_all(std::vector<std::uint8_t>& bytes, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string text(bytes.begin(), bytes.end());
  // Searching on from behind the inserted text keeps the loop finite even when `to` contains
  // `from`.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  bytes.assign(text.begin(), text.end());
}

std::string_view without_query(std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  return path;
}

}  // namespace

bool is_page(std::string_view path) { return mime_type(without_query(path)) == "text/html"; }

AssetResponse serve_asset(const Context& context, std::string_view path) {
  path = without_query(path);
  AssetResponse response;
  auto bytes = context.assets ? context.assets->get(path) : std::nullopt;
  if (!bytes) {
    response.status = 404;
    response.mime = "text/plain";
    return response;
  }
  response.mime = mime_type(path);
  response.body = std::move(*bytes);
  if (is_page(path)) {
    auto nonce = new_style_nonce();
    // The body is already decompressed here, so the placeholder can be found as plain text; the
    // nonce differs per answer, which is why it cannot be stored in the tree.
    replace_all(response.body, context.config.security.style_nonce_placeholder, nonce);
    response.content_security_policy =
        content_security_policy(context.config.security, context.assets->csp_hashes(path), nonce);
  }
  return response;
}

std::optional<AssetStream> stream_asset(const Context& context, std::string_view path) {
  path = without_query(path);
  // Tested before the tree is asked, so a page never leaves here without its policy.
  if (is_page(path) || !context.assets) return std::nullopt;
  auto reader = context.assets->open(path);
  if (!reader) return std::nullopt;
  return AssetStream{mime_type(path), std::move(*reader)};
}

}  // namespace lumor::fw

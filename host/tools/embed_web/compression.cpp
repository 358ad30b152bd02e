/*
 * Picks a brotli quality from a file's extension and compresses a whole buffer into one stream at
 * a given quality.
 */
#include "tools/embed_web/compression.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <string>

namespace lumor::embed_web {
namespace {

// Looks at the text from the last dot, ignoring case: "/a/Song.MP3" gives ".mp3" and matches. For
// "/v1.2/readme" it is ".2/readme", which matches nothing.
bool is_compressed_media(std::string_view key) {
  static constexpr std::array<std::string_view, 15> kExtensions{
      ".mp3", ".mp4", ".m4a", ".webm", ".ogg", ".opus", ".webp", ".png",
      ".jpg", ".jpeg", ".gif", ".avif", ".woff2", ".gz", ".br"};
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(key.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

int compression_quality(std::string_view key) {
  return is_compressed_media(key) ? kCompressedMediaQuality : kTextQuality;
}

std::vector<std::uint8_t> compress_brotli(std::span<const std::uint8_t> bytes, int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  // Goes in as the buffer's capacity and comes back as the compressed length, to which `out` is
  // then cut.
  std::size_t size = out.size();
  if (out.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                            bytes.data(), &size, out.data()))
    throw std::bad_alloc();  // the bound above always suffices, so only memory can run out
  out.resize(size);
  return out;
}

}  // namespace lumor::embed_web

// Every file is one complete brotli stream; serving decodes it whole or not at all.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "framework/assets/brotli_stream.hpp"
#include "tools/embed_web/compression.hpp"
#include "tree_fixture.hpp"

namespace lumor::testing {
namespace {

TEST(Brotli, RoundTripsWhatTheTreeHolds) {
  struct Case {
    const char* name;
    Bytes bytes;
    int quality;
  };
  // The sizes cover the edges: no bytes, one byte, 3 MiB of noise that cannot shrink, and 1 MiB of
  // text whose stream is far shorter, so the output size cannot be judged from the stream's
  // length.
  const Case cases[] = {
      {"empty", {}, embed_web::kTextQuality},
      {"one byte", {0x2a}, embed_web::kTextQuality},
      {"large incompressible", random_bytes(3 << 20, 5), embed_web::kCompressedMediaQuality},
      {"text, many times its stream", text_bytes(1 << 20), embed_web::kTextQuality},
  };
  for (const auto& c : cases) {
    const auto stream = embed_web::compress_brotli(c.bytes, c.quality);
    const auto decoded = fw::decompress_brotli(stream);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(*decoded, c.bytes) << c.name;
  }
}

TEST(Brotli, DamagedStreamsGiveNothing) {
  const auto stream = embed_web::compress_brotli(text_bytes(10000), embed_web::kTextQuality);
  // One byte less and one byte more are the smallest damage: a missing end must be noticed, and so
  // must input left over once the stream is complete.
  Bytes cut(stream.begin(), stream.end() - 1);
  Bytes trailing = stream;
  trailing.push_back(0);
  for (const auto& [name, bytes] : {std::pair{"no bytes", Bytes{}}, {"cut short", cut}, {"bytes after its end", trailing},
                                     {"noise", random_bytes(500, 3)}}) {
    EXPECT_FALSE(fw::decompress_brotli(bytes)) << name;
  }
}

// Everything the reader gives, read in pieces of `piece` bytes; nothing when a read fails.
std::optional<Bytes> read_all(fw::BrotliReader reader, std::size_t piece) {
  Bytes all;
  Bytes buffer(piece);
  for (;;) {
    // A missing count means failure and 0 means the end. A read may fill less than the whole
    // buffer, so just the counted bytes are appended.
    const auto count = reader.read(buffer);
    if (!count) return std::nullopt;
    if (*count == 0) return all;
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*count));
  }
}

TEST(BrotliReader, GivesTheWholeFileInPiecesOfAnySize) {
  for (const auto& [name, bytes, quality] :
       {std::tuple{"empty", Bytes{}, embed_web::kTextQuality}, {"one byte", Bytes{0x2a}, embed_web::kTextQuality},
        {"large incompressible", random_bytes(3 << 20, 5), embed_web::kCompressedMediaQuality},
        {"text, many times its stream", text_bytes(1 << 20), embed_web::kTextQuality}}) {
    const auto stream = embed_web::compress_brotli(bytes, quality);
    // The last size holds the whole file with room to spare. Adding 1 also keeps the buffer from
    // being empty for the empty file, where a read of 0 bytes would say nothing.
    for (std::size_t piece : {std::size_t{1}, std::size_t{8192}, bytes.size() + 1}) {
      if (piece == 1 && bytes.size() > 100000) continue;  // byte by byte is for the small ones
      const auto read = read_all(fw::BrotliReader(stream, bytes.size()), piece);
      ASSERT_TRUE(read) << name << ", pieces of " << piece;
      EXPECT_EQ(*read, bytes) << name << ", pieces of " << piece;
    }
  }
}

TEST(BrotliReader, FailsRatherThanEndOnADamagedStreamOrAWrongSize) {
  const auto text = text_bytes(100000);
  const auto stream = embed_web::compress_brotli(text, embed_web::kTextQuality);
  Bytes cut(stream.begin(), stream.end() - 1);
  Bytes trailing = stream;
  trailing.push_back(0);
  // The reader is told the decoded size up front, so a sound stream must also fail when that size
  // is off by one either way. No bytes with size 0 fails too: even an empty file has a stream of
  // its own, and an empty input is not one.
  const struct {
    const char* name;
    Bytes stream;
    std::uint64_t size;
  } cases[] = {
      {"cut short", cut, text.size()},          {"bytes after its end", trailing, text.size()},
      {"noise", random_bytes(500, 3), 500},     {"no bytes", {}, 0},
      {"a byte longer than its size", stream, text.size() - 1},
      {"a byte shorter than its size", stream, text.size() + 1},
  };
  for (const auto& c : cases) EXPECT_FALSE(read_all(fw::BrotliReader(c.stream, c.size), 8192)) << c.name;
}

TEST(Brotli, OnlyCompressedMediaGetsTheCheapQuality) {
  using embed_web::compression_quality;
  for (const char* key : {"/media/video/a.mp4", "/obrazky/A.WEBP", "/media/tts/a.mp3", "/assets/f.woff2"})
    EXPECT_EQ(compression_quality(key), embed_web::kCompressedMediaQuality) << key;
  // The extension decides, not the folder: "/media/mp4" has no dot and counts as text, as does a
  // picture in svg, while ".WEBP" above matches despite its capitals.
  for (const char* key : {"/assets/index.js", "/index.html", "/obrazky/a.svg", "/media/mp4", "/licencie/LICENCE"})
    EXPECT_EQ(compression_quality(key), embed_web::kTextQuality) << key;
}

}  // namespace
}  // namespace lumor::testing

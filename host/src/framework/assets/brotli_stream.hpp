#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct BrotliDecoderStateStruct;

namespace lumor::fw {

// Decodes one complete brotli stream into a buffer that starts at the compressed size and doubles as
// needed. A damaged, truncated or over-long stream gives nothing rather than a partial file.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

// Decodes one complete brotli stream of a known size piece by piece, into whatever buffer the reader
// hands it, so a file of any size costs one small step per read and no buffer of its own.
class BrotliReader {
 public:
  BrotliReader(std::span<const std::uint8_t> stream, std::uint64_t size);

  std::uint64_t size() const { return size_; }
  // Fills `out` as far as the file goes: the count written, 0 once the whole file was read, nothing
  // when the stream is damaged, cut short, runs on past its end or decodes to another size.
  std::optional<std::size_t> read(std::span<std::uint8_t> out);

 private:
  struct Release {
    void operator()(BrotliDecoderStateStruct* decoder) const;
  };
  std::unique_ptr<BrotliDecoderStateStruct, Release> decoder_;
  const std::uint8_t* next_in_;
  std::size_t available_in_;
  std::uint64_t size_;
  std::uint64_t written_ = 0;
  bool ended_ = false;
};

}  // namespace lumor::fw

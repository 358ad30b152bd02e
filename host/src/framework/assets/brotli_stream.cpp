/*
 * Turns stored brotli streams back into file bytes, either whole into a growing vector or piece by
 * piece through BrotliReader. Both give the decoder all the input at once, so its request for more
 * means a truncated stream, and both refuse input left over after the end. The reader also checks
 * the output against the expected size. It keeps only a pointer into the compressed bytes, which
 * must therefore outlive it.
 */
#include "framework/assets/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <new>

namespace lumor::fw {

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) throw std::bad_alloc();

  // At least one byte, since doubling zero would never make room for output.
  std::vector<std::uint8_t> out(std::max<std::size_t>(stream.size(), 1));
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  std::size_t written = 0;
  for (;;) {
    // Worked out anew on each pass, because the resize below may move the buffer.
    std::uint8_t* next_out = out.data() + written;
    std::size_t available_out = out.size() - written;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // bytes after the stream's end: not one stream
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input was given: the stream is cut short
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

BrotliReader::BrotliReader(std::span<const std::uint8_t> stream, std::uint64_t size)
    : decoder_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)),
      next_in_(stream.data()),
      available_in_(stream.size()),
      size_(size) {
  if (!decoder_) throw std::bad_alloc();
}

void BrotliReader::Release::operator()(BrotliDecoderStateStruct* decoder) const { BrotliDecoderDestroyInstance(decoder); }

std::optional<std::size_t> BrotliReader::read(std::span<std::uint8_t> out) {
  // An empty `out` gives 0 as well, so a caller must offer room if it takes 0 for the end of the
  // file.
  if (ended_ || out.empty()) return 0;
  // One byte past the file's end is room enough to notice a stream that decodes to more.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - written_ + 1));
  // With a size of 10, 8 bytes written and room for 100, `wanted` is 3: two for the rest of the
  // file and one to expose a longer stream.
  std::uint8_t* next_out = out.data();
  std::size_t available_out = wanted;
  const auto result =
      BrotliDecoderDecompressStream(decoder_.get(), &available_in_, &next_in_, &available_out, &next_out, nullptr);
  const std::size_t count = wanted - available_out;
  written_ += count;
  if (written_ > size_) return std::nullopt;
  switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS:
      // A stream that ends too early is refused here, even though earlier reads have already
      // handed out its first pieces.
      if (available_in_ != 0 || written_ != size_) return std::nullopt;
      ended_ = true;
      return count;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:  // the buffer is full
      return count;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input was given: the stream is cut short
    case BROTLI_DECODER_RESULT_ERROR:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace lumor::fw

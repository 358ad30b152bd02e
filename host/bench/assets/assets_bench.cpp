// The app's own built web tree: lookup cost per path, and serving every file against brotli's
// one-shot decoder on the same streams, in interleaved pairs.
#include <brotli/decode.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_figures.hpp"
#include "framework/assets/embedded_assets.hpp"
#include "lumor_web_tree.hpp"

namespace {
namespace fs = std::filesystem;

// Walks the built directory for keys and sizes, and looks each key up in the embedded tree before
// any timing starts. Two passes over the same files are then timed against each other, one through
// the tree's get and one through brotli directly. Lookups are timed last, for keys that exist and
// keys that do not. The passes add their results to one counter, which keeps their work observable
// and decides the exit status.
constexpr int kWarmUp = 3;
constexpr int kPairs = 21;
constexpr int kLookupPasses = 200;

struct File {
  std::string key;
  std::size_t size;
};

// Every file of the built tree, as the page asks for it.
std::vector<File> built_files() {
  std::vector<File> files;
  for (const auto& entry : fs::recursive_directory_iterator(LUMOR_WEB_DIST_DIR)) {
    if (!entry.is_regular_file()) continue;
    // A file at assets/app.js under the build directory gets the key "/assets/app.js";
    // generic_string keeps forward slashes on each platform.
    files.push_back({"/" + fs::relative(entry.path(), LUMOR_WEB_DIST_DIR).generic_string(), entry.file_size()});
  }
  return files;
}

double elapsed_ms(const std::function<void()>& pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const auto assets = lumor::embedded_web_tree();
  const auto& tree = dynamic_cast<const lumor::fw::EmbeddedAssets&>(*assets);
  const auto files = built_files();
  std::size_t raw = 0, packed = 0;
  for (const auto& file : files) {
    // A key without a stream ends the run here, which is why decode_all can dereference the same
    // lookup unchecked.
    const auto stream = tree.compressed(file.key);
    if (!stream) {
      std::fprintf(stderr, "%s is not in the embedded tree\n", file.key.c_str());
      return 1;
    }
    raw += file.size;
    packed += stream->size();
  }
  std::printf("built tree: %zu files, %.1f MiB, compressed %.2f× to %.1f MiB\n", files.size(), raw / 1048576.0,
              static_cast<double>(raw) / packed, packed / 1048576.0);

  std::size_t sink = 0;
  auto serve_all = [&] {
    for (const auto& file : files) sink += tree.get(file.key)->size();
  };
  // The baseline: each stream decoded in one call into a buffer of exactly the file's size.
  auto decode_all = [&] {
    for (const auto& file : files) {
      const auto stream = *tree.compressed(file.key);
      // Left uninitialised, so the baseline is not charged for zeroing memory that the decoder
      // overwrites.
      auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(file.size);
      // In and out: the buffer's capacity before the call, the decoded length after it, so it is
      // set anew for each file.
      std::size_t size = file.size;
      if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, buffer.get()) == BROTLI_DECODER_RESULT_SUCCESS)
        sink += size;
    }
  };
  for (int i = 0; i < kWarmUp; ++i) serve_all(), decode_all();
  std::vector<double> served, decoded;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (pair % 2 == 0) {
      served.push_back(elapsed_ms(serve_all));
      decoded.push_back(elapsed_ms(decode_all));
    } else {
      decoded.push_back(elapsed_ms(decode_all));
      served.push_back(elapsed_ms(serve_all));
    }
  }
  lumor::bench::report_figure("serve every file of the built tree (vs brotli's one-shot decoder)", "ms", served,
                              decoded, 0);

  std::vector<std::string> missing;
  // The suffix keeps a missing key almost as long as the real one, as in "/index.html~".
  for (const auto& file : files) missing.push_back(file.key + "~");
  auto lookups = [&](const auto& keys) {
    std::vector<double> samples;
    for (int pair = 0; pair < kPairs; ++pair) {
      const double ms = elapsed_ms([&] {
        for (int pass = 0; pass < kLookupPasses; ++pass)
          for (const auto& key : keys) sink += tree.compressed(key).has_value();
      });
      // Milliseconds to nanoseconds per lookup: with 10 keys, 0.2 ms is 200 000 ns over 200 × 10
      // lookups, so 100 ns.
      samples.push_back(ms * 1e6 / (kLookupPasses * keys.size()));
    }
    return samples;
  };
  std::vector<std::string> found;
  for (const auto& file : files) found.push_back(file.key);
  lumor::bench::report_bound("asset lookup, path found", "ns", lookups(found), 100);
  lumor::bench::report_bound("asset lookup, path missing", "ns", lookups(missing), 100);
  return sink == 0;
}

// Lookup cost per path over a tree the size of the real one, and serving speed against brotli's own
// one-shot decoder on the same streams (printed as a ratio at the end).
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "framework/assets/embedded_assets.hpp"
#include "tools/embed_web/compression.hpp"
#include "tools/embed_web/dist_tree.hpp"
#include "tools/embed_web/table_builder.hpp"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTreeSize = 14443;

// Paths shaped like the web tree's: mostly voice clips and pictures in numbered folders.
std::vector<std::string> tree_keys() {
  std::vector<std::string> keys;
  for (std::size_t i = 0; keys.size() < kTreeSize; ++i) {
    switch (i % 4) {
      case 0:
      case 1: keys.push_back("/media/tts/sk/" + std::to_string(i % 97) + "/veta-" + std::to_string(i) + ".mp3"); break;
      case 2: keys.push_back("/obrazky/zvierata/" + std::to_string(i) + "-pes.webp"); break;
      default: keys.push_back("/assets/chunk-" + std::to_string(i) + "-B4W_8Xdg.js"); break;
    }
  }
  return keys;
}

Bytes text_bytes(std::size_t size) {
  static constexpr std::string_view kWords[] = {"function ", "return ", "const ", "this.", "document.", "=>",
                                                "{", "}", "null,", "Dunka ", "skáče ", "\n"};
  std::mt19937 random(3);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  text.resize(size);
  return Bytes(text.begin(), text.end());
}

Bytes noise_bytes(std::size_t size) {
  std::mt19937 random(4);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Writes `files` to a scratch folder and packs it exactly as the build does.
std::unique_ptr<lumor::fw::EmbeddedAssets> packed_tree(const std::map<std::string, Bytes>& files) {
  std::string pattern = (fs::temp_directory_path() / "lumor-assets-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  const fs::path root = pattern;
  for (const auto& [key, bytes] : files) {
    const fs::path path = root / key.substr(1);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  auto listed = lumor::embed_web::list_dist(root);
  auto table = lumor::embed_web::build_asset_table(listed.value(), 8);
  fs::remove_all(root);
  if (!table) std::abort();
  return std::make_unique<lumor::fw::EmbeddedAssets>(std::move(table).value());
}

const lumor::fw::EmbeddedAssets& lookup_tree() {
  static const auto tree = [] {
    std::map<std::string, Bytes> files;
    for (const auto& key : tree_keys()) files[key] = {};
    return packed_tree(files);
  }();
  return *tree;
}

void BM_LookupFound(benchmark::State& state) {
  const auto& tree = lookup_tree();
  auto keys = tree_keys();
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  std::size_t i = 0;
  for (auto _ : state) {
    auto found = tree.compressed(keys[i]);
    benchmark::DoNotOptimize(found);
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_LookupFound);

void BM_LookupMissing(benchmark::State& state) {
  const auto& tree = lookup_tree();
  auto keys = tree_keys();
  for (auto& key : keys) key.back() = 'X';
  std::size_t i = 0;
  for (auto _ : state) {
    auto found = tree.compressed(keys[i]);
    benchmark::DoNotOptimize(found);
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_LookupMissing);

struct ServedFile {
  const char* name;
  std::string key;
  Bytes bytes;
};

const std::vector<ServedFile>& served_files() {
  static const std::vector<ServedFile> files{
      {"script_24KiB", "/assets/index.js", text_bytes(24 << 10)},
      {"script_1MiB", "/assets/vendor.js", text_bytes(1 << 20)},
      {"video_4MiB", "/media/video/intro.mp4", noise_bytes(4 << 20)},
  };
  return files;
}

const lumor::fw::EmbeddedAssets& served_tree() {
  static const auto tree = [] {
    std::map<std::string, Bytes> files;
    for (const auto& file : served_files()) files[file.key] = file.bytes;
    return packed_tree(files);
  }();
  return *tree;
}

void BM_Serve(benchmark::State& state, std::size_t file) {
  const auto& served = served_files()[file];
  const auto& tree = served_tree();
  for (auto _ : state) {
    auto bytes = tree.get(served.key);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served.bytes.size()));
}

// The baseline: the same stream, decoded in one call into a buffer of exactly the file's size.
void BM_Decoder(benchmark::State& state, std::size_t file) {
  const auto& served = served_files()[file];
  const auto stream = served_tree().compressed(served.key).value();
  for (auto _ : state) {
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(served.bytes.size());
    std::size_t size = served.bytes.size();
    if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, buffer.get()) != BROTLI_DECODER_RESULT_SUCCESS)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served.bytes.size()));
}

// Keeps each run's time so the ratios can be printed once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    const auto found = nanoseconds_.find(name);
    return found == nanoseconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (std::size_t i = 0; i < served_files().size(); ++i) {
    const std::string name = served_files()[i].name;
    benchmark::RegisterBenchmark(("BM_Serve/" + name).c_str(), BM_Serve, i);
    benchmark::RegisterBenchmark(("BM_Decoder/" + name).c_str(), BM_Decoder, i);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nlookup: %.1f ns found, %.1f ns missing (target < 100 ns)\n", reporter.time("BM_LookupFound"),
              reporter.time("BM_LookupMissing"));
  for (const auto& file : served_files()) {
    const double served = reporter.time(std::string("BM_Serve/") + file.name);
    const double decoder = reporter.time(std::string("BM_Decoder/") + file.name);
    if (served > 0 && decoder > 0)
      std::printf("serve/decoder %-13s %.2f (served time over brotli's one-shot decode)\n", file.name,
                  served / decoder);
  }
  benchmark::Shutdown();
}

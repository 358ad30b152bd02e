// The page-message reader on texts that grow: objects of many keys, many repeated keys deep
// inside, and nesting far past the limit. Each series fits its time to the text's size: the fit
// printed at the end (BigO) must be N or N lg N, never N^2; nesting is refused at its 65th level.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/page_message.hpp"

namespace {

using lumor::fw::parse_page_message;

// {"k0":0,"k1":1,...}
std::string many_keys(std::int64_t keys) {
  std::string text = "{";
  for (std::int64_t i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

// 60 levels, then that many objects that each give a key twice.
std::string deep_repeats(std::int64_t objects) {
  std::string text(60, '[');
  for (std::int64_t i = 0; i < objects; ++i) text += i ? ",{\"a\":1,\"a\":2}" : "{\"a\":1,\"a\":2}";
  return text + std::string(60, ']');
}

void run(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto message = parse_page_message(text);
    benchmark::DoNotOptimize(message);
  }
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ManyKeys(benchmark::State& state) { run(state, many_keys(state.range(0))); }
void BM_DeepRepeats(benchmark::State& state) { run(state, deep_repeats(state.range(0))); }
void BM_NestingPastTheLimit(benchmark::State& state) { run(state, std::string(state.range(0), '[')); }

BENCHMARK(BM_ManyKeys)->RangeMultiplier(2)->Range(10'000, 80'000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepRepeats)->RangeMultiplier(2)->Range(10'000, 80'000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestingPastTheLimit)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

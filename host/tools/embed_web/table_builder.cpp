/*
 * Builds the asset table in two stages: the perfect-hash index over the keys, then the compressed
 * files, packed in parallel and joined on one thread. File i, key i, slot i and packed file i
 * belong together throughout, and only the final entry moves to its hashed slot. Joining in file
 * order keeps the table independent of which thread finished first.
 */
#include "tools/embed_web/table_builder.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/embed_web/compression.hpp"
#include "tools/embed_web/perfect_hash.hpp"
#include "tools/embed_web/script_hash.hpp"

namespace lumor::embed_web {
namespace {

// What one worker produces for one file: the compressed stream, the size before compression and,
// for scripts only, the policy hash.
struct PackedFile {
  std::vector<std::uint8_t> stream;
  std::uint64_t size = 0;
  std::optional<std::string> script_hash;
};

fw::Result<PackedFile> pack(const DistFile& file) {
  auto bytes = read_bytes(file.path);
  if (!bytes) return fw::Error{bytes.error()};
  PackedFile packed{compress_brotli(bytes.value(), compression_quality(file.key)), bytes.value().size(), {}};
  // Hashed over the uncompressed bytes, because a browser checks a script after decoding it.
  if (is_script(file.key)) packed.script_hash = csp_script_hash(bytes.value());
  return packed;
}

fw::Result<std::vector<PackedFile>> pack_all(const std::vector<DistFile>& files, unsigned threads) {
  std::vector<PackedFile> packed(files.size());
  // Hands each index to exactly one worker, so the writes to `packed[i]` need no lock.
  std::atomic<std::size_t> next{0};
  std::mutex failure_lock;
  std::optional<fw::Error> failure;
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
      auto result = pack(files[i]);
      if (result) {
        packed[i] = std::move(result).value();
        continue;
      }
      std::lock_guard lock(failure_lock);
      if (!failure) failure = fw::Error{result.error()};
      // Moves the counter past the end so that no worker starts another file; files already in
      // progress still finish.
      next = files.size();
    }
  };
  {
    std::vector<std::jthread> pool;
    // The calling thread works too: 4 threads start 3 more, while 0 or 1 start none. Leaving the
    // block joins them all, so `failure` and `packed` are read only after the last write.
    for (unsigned t = 1; t < std::max(threads, 1u); ++t) pool.emplace_back(work);
    work();
  }
  if (failure) return *failure;
  return packed;
}

}  // namespace

fw::Result<fw::AssetTableData> build_asset_table(const std::vector<DistFile>& files, unsigned threads) {
  std::vector<std::string> keys;
  for (const auto& file : files) keys.push_back(file.key);
  // Done before packing, so a duplicate key fails before any file is compressed.
  auto index = build_perfect_hash(keys);
  if (!index) return fw::Error{index.error()};
  auto packed = pack_all(files, threads);
  if (!packed) return fw::Error{packed.error()};

  fw::AssetTableData table;
  table.hash_key = index.value().hash_key;
  table.displacements = std::move(index.value().displacements);
  table.entries.resize(files.size());
  std::size_t blob_size = 0;
  for (const auto& file : packed.value()) blob_size += file.stream.size();
  table.blob.reserve(blob_size);
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto& entry = table.entries[index.value().slots[i]];
    // The current sizes of `key_text` and `blob` are the offsets of what is appended next, so the
    // entry must be filled first. After a first stream of 100 bytes, the second file's stream
    // starts at 100.
    entry = {table.key_text.size(), keys[i].size(), table.blob.size(), packed.value()[i].stream.size(),
             packed.value()[i].size};
    table.key_text += keys[i];
    table.blob.insert(table.blob.end(), packed.value()[i].stream.begin(), packed.value()[i].stream.end());
    packed.value()[i].stream = {};  // the blob holds it now; keeps the peak near one copy of the tree
    if (packed.value()[i].script_hash) table.script_hashes.push_back(std::move(*packed.value()[i].script_hash));
  }
  table.pages.push_back({std::string(kEntryPage), {}});
  return table;
}

}  // namespace lumor::embed_web

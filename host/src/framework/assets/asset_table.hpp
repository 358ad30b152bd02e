#pragma once
// The web tree's table: a CHD perfect-hash index over the path keys and one brotli stream per file.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/assets/path_hash.hpp"

namespace lumor::fw {

// One file, stored in the slot its key hashes to. Offsets rather than pointers keep the generated table
// free of relocations, so it sits in read-only data untouched until a request reads it.
struct AssetEntry {
  std::uint64_t key_offset = 0;  // into AssetTable::key_text
  std::uint64_t key_size = 0;
  std::uint64_t data_offset = 0;  // into AssetTable::blob: one complete brotli stream
  std::uint64_t data_size = 0;
  std::uint64_t size = 0;  // the file's uncompressed bytes, which a stream does not record
};

struct PageHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

// A view over a table that lives elsewhere (the generated read-only data).
struct AssetTable {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;  // one pair per bucket
  std::span<const AssetEntry> entries;          // in slot order
  std::string_view key_text;
  std::span<const std::uint8_t> blob;
  std::span<const std::string_view> script_hashes;
  std::span<const PageHashes> pages;
};

struct PageHashesData {
  std::string page;
  std::vector<std::string> hashes;
};

// The same table owning its parts: what the generator builds, and what tests hand to EmbeddedAssets.
struct AssetTableData {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  std::vector<AssetEntry> entries;
  std::string key_text;
  std::vector<std::uint8_t> blob;
  std::vector<std::string> script_hashes;
  std::vector<PageHashesData> pages;
};

}  // namespace lumor::fw

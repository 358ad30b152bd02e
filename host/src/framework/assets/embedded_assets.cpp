/*
 * Looks up web files in a perfect-hash table and decodes them for each request. get, open and
 * compressed all go through find, which reduces a path to one slot and compares the key stored
 * there. The table is only a view: it points either at data that outlives the object or into a
 * Storage, which copies of the object share and keep alive together.
 */
#include "framework/assets/embedded_assets.hpp"

#include "framework/assets/brotli_stream.hpp"

namespace lumor::fw {

// Owned parts plus the views the table needs over them; allocated once, so the views stay put.
struct EmbeddedAssets::Storage {
  AssetTableData data;
  std::vector<std::string_view> script_hashes;
  std::vector<std::vector<std::string_view>> page_hash_lists;
  std::vector<PageHashes> pages;

  explicit Storage(AssetTableData owned) : data(std::move(owned)) {
    script_hashes.assign(data.script_hashes.begin(), data.script_hashes.end());
    for (const auto& page : data.pages) page_hash_lists.emplace_back(page.hashes.begin(), page.hashes.end());
    // Runs once page_hash_lists is complete: each entry points into a list there and into data, so
    // neither may change afterwards.
    for (std::size_t i = 0; i < data.pages.size(); ++i) pages.push_back({data.pages[i].page, page_hash_lists[i]});
  }

  AssetTable view() const {
    return {data.hash_key, data.displacements, data.entries, data.key_text, data.blob, script_hashes, pages};
  }
};

EmbeddedAssets::EmbeddedAssets(const AssetTable& table) : table_(table) {}

// storage_ is declared before table_ and is therefore set first, which view() relies on.
EmbeddedAssets::EmbeddedAssets(AssetTableData data)
    : storage_(std::make_shared<const Storage>(std::move(data))), table_(storage_->view()) {}

const AssetEntry* EmbeddedAssets::find(std::string_view path) const {
  const auto& entries = table_.entries;
  // With no entries the slot formula would divide by zero. A table that has entries needs at least
  // one displacement for the same reason.
  if (entries.empty()) return nullptr;
  const PathHash hash = hash_path(path, table_.hash_key);
  const Displacement displacement = table_.displacements[hash.bucket % table_.displacements.size()];
  const AssetEntry& entry = entries[slot_of(hash, displacement, entries.size())];
  // A path that is not a key lands on some slot too, so this comparison is what tells a hit from a
  // miss.
  if (table_.key_text.substr(entry.key_offset, entry.key_size) != path) return nullptr;
  return &entry;
}

std::optional<std::span<const std::uint8_t>> EmbeddedAssets::compressed(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  return table_.blob.subspan(entry->data_offset, entry->data_size);
}

std::optional<BrotliReader> EmbeddedAssets::open(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  return BrotliReader(table_.blob.subspan(entry->data_offset, entry->data_size), entry->size);
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view path) const {
  const auto stream = compressed(path);
  if (!stream) return std::nullopt;
  return decompress_brotli(*stream);
}

std::vector<std::string> EmbeddedAssets::csp_hashes(std::string_view page_path) const {
  std::vector<std::string> sources(table_.script_hashes.begin(), table_.script_hashes.end());
  for (const auto& page : table_.pages) {
    if (page.page != page_path) continue;
    sources.insert(sources.end(), page.hashes.begin(), page.hashes.end());
    // The first entry for a page is the one that counts; a page without an entry gets just the
    // shared script hashes.
    break;
  }
  return sources;
}

}  // namespace lumor::fw

#pragma once
// The web tree served straight from its table: one hash, one probe and one key comparison per lookup,
// and each file decompressed afresh for every request. Nothing is cached or unpacked up front.
#include <memory>
#include <optional>
#include <span>

#include "framework/assets/asset_table.hpp"
#include "framework/assets/assets.hpp"

namespace lumor::fw {

class EmbeddedAssets final : public Assets {
 public:
  // Over a table that outlives this object (the generated read-only data).
  explicit EmbeddedAssets(const AssetTable& table);
  // Over a table held in memory, which this object then owns (trees built at run time, in tests).
  explicit EmbeddedAssets(AssetTableData data);

  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
  std::optional<BrotliReader> open(std::string_view path) const override;
  std::vector<std::string> csp_hashes(std::string_view page_path) const override;

  // The stored brotli stream of a key, without decoding it.
  std::optional<std::span<const std::uint8_t>> compressed(std::string_view path) const;

  std::size_t size() const { return table_.entries.size(); }

 private:
  const AssetEntry* find(std::string_view path) const;

  struct Storage;
  std::shared_ptr<const Storage> storage_;  // empty for a table in read-only data
  AssetTable table_;
};

}  // namespace lumor::fw

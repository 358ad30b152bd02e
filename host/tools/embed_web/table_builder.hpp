#pragma once
// Turns the dist files into the asset table: compressed streams, the perfect-hash index, script hashes.
#include <vector>

#include "framework/assets/asset_table.hpp"
#include "framework/result.hpp"
#include "tools/embed_web/dist_tree.hpp"

namespace lumor::embed_web {

// The one page with a hash list of its own; the entry page has no inline script, so its list is empty.
inline constexpr std::string_view kEntryPage = "/index.html";

// Files are read and compressed on `threads` threads; the result does not depend on their number.
fw::Result<fw::AssetTableData> build_asset_table(const std::vector<DistFile>& files, unsigned threads);

}  // namespace lumor::embed_web

#pragma once
// The built web application as the generator sees it: its files, keyed by their path in the app.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace lumor::embed_web {

struct DistFile {
  std::string key;  // "/" + the path below the dist folder, "/" between folders
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;  // file-clock ticks
};

// Every regular file below `dist`, sorted by key; folders themselves are not files of the tree.
fw::Result<std::vector<DistFile>> list_dist(const std::filesystem::path& dist);

// Changes whenever a file is added, removed, resized or rewritten.
std::string dist_fingerprint(const std::vector<DistFile>& files);

fw::Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path);

}  // namespace lumor::embed_web

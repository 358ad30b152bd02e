#pragma once
// Builds web trees on disk for the tests, and tables from them the way the generator does.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/assets/asset_table.hpp"

namespace lumor::testing {

using Bytes = std::vector<std::uint8_t>;
using Tree = std::map<std::string, Bytes>;  // key -> bytes

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Bytes bytes_of(std::string_view text);
Bytes random_bytes(std::size_t size, std::uint32_t seed);
Bytes text_bytes(std::size_t size);  // compressible, word-like text

// A few hundred files in nested folders: scripts, style sheets, empty and one-byte files, text, noise.
Tree sample_tree();

void write_tree(const std::filesystem::path& root, const Tree& tree);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_file(const std::filesystem::path& path);

// Lists and packs `root` with the generator's own code.
fw::AssetTableData table_of(const std::filesystem::path& root);

}  // namespace lumor::testing

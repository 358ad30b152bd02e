#pragma once
// Writes a table as build inputs: the compressed streams as one blob that an assembler file takes in
// with .incbin (fast to build at any size), and a small C++ file with the index in read-only data.
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/assets/asset_table.hpp"
#include "framework/result.hpp"

namespace lumor::embed_web {

struct OutputNames {
  std::string base;      // <base>.bin, <base>.S and <base>.cpp; also names the blob's symbol
  std::string header;    // written to include/<header>, declares the function
  std::string function;  // qualified C++ name of the function returning the tree
};

// Fails for a base or function that is not a C++ identifier (qualified), or when a file cannot be written.
fw::Status write_table(const fw::AssetTableData& table, const std::filesystem::path& out_dir,
                       const OutputNames& names);

// A C++ string literal that spells `bytes` exactly, whatever they hold.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace lumor::embed_web

/*
 * Lists the web tree in a fixed order, turns that list into a text that can be compared between
 * runs, and reads single files whole. Failures come back as errors that name the path.
 */
#include "tools/embed_web/dist_tree.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace lumor::embed_web {
namespace fs = std::filesystem;

fw::Result<std::vector<DistFile>> list_dist(const fs::path& dist) {
  std::error_code error;
  if (!fs::is_directory(dist, error)) return fw::Error{"web tree folder not found: " + dist.string()};

  std::vector<DistFile> files;
  // Iteration and the size and time queries share `error`, so the first failure ends the loop and
  // is reported below it.
  fs::recursive_directory_iterator it(dist, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::error_code kind_error;  // a broken link has no kind: like folders, it is no file of the tree
    if (!it->is_regular_file(kind_error)) continue;
    DistFile file;
    file.path = it->path();
    // With dist "out", the file "out/js/app.js" gets the key "/js/app.js".
    file.key = "/" + file.path.lexically_relative(dist).generic_string();
    file.size = it->file_size(error);
    if (!error) file.modified = it->last_write_time(error).time_since_epoch().count();
    if (error) break;
    files.push_back(std::move(file));
  }
  if (error) return fw::Error{"cannot read the web tree folder " + dist.string() + ": " + error.message()};
  // Directory order is unspecified; without sorting, an unchanged tree could give a different
  // fingerprint.
  std::sort(files.begin(), files.end(), [](const DistFile& a, const DistFile& b) { return a.key < b.key; });
  return files;
}

std::string dist_fingerprint(const std::vector<DistFile>& files) {
  std::string text;
  for (const auto& file : files) {
    // Length-prefixed, so no file name can imitate a line break between entries.
    text += std::to_string(file.key.size()) + ":" + file.key + " " + std::to_string(file.size) + " " +
            std::to_string(file.modified) + "\n";
  }
  return text;
}

fw::Result<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  // Opened at its end, so that tellg gives the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) return fw::Error{"cannot read " + path.string()};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Also catches a file that became shorter after its size was taken. An empty file passes and
  // gives an empty vector.
  if (!in) return fw::Error{"cannot read " + path.string()};
  return bytes;
}

}  // namespace lumor::embed_web

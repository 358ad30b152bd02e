// resolve_acl: resolves the window capability against the permission manifests at build time.
//   resolve_acl --capability FILE --manifests DIR --out FILE
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/resolve_acl/capability.hpp"
#include "tools/resolve_acl/json_text.hpp"
#include "tools/resolve_acl/manifest.hpp"
#include "tools/resolve_acl/resolve.hpp"
#include "tools/resolve_acl/table_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace lumor;

// Exit code 1 means the inputs or the output failed, while `usage` returns 2 for a wrong command
// line.
int fail(const std::string& message) {
  std::cerr << "resolve_acl: " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << "usage: resolve_acl --capability FILE --manifests DIR --out FILE\n";
  return 2;
}

// Puts the path before every message, since the JSON reader sees only the text.
fw::Result<Json> read_json(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fw::Error{path.string() + ": cannot be read"};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto document = resolve_acl::read_json_text(text);
  if (!document) return fw::Error{path.string() + ": " + document.error()};
  return document;
}

// Reads the `.json` files directly in the folder, without descending, and stops at the first bad
// one.
fw::Result<std::vector<resolve_acl::Manifest>> read_manifests(const fs::path& folder) {
  std::error_code code;
  std::vector<fs::path> files;
  // If the folder cannot be opened, the iterator starts at its end and the loop is skipped; the
  // error code tells this apart from a folder without manifests.
  for (const auto& entry : fs::directory_iterator(folder, code))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (code) return fw::Error{folder.string() + ": " + code.message()};
  // Directory order is unspecified; sorting makes the manifest order, and so the first error
  // reported, the same on every run.
  std::sort(files.begin(), files.end());

  std::vector<resolve_acl::Manifest> manifests;
  for (const auto& file : files) {
    auto document = read_json(file);
    if (!document) return fw::Error{document.error()};
    auto manifest = resolve_acl::read_manifest(document.value());
    if (!manifest) return fw::Error{file.string() + ": " + manifest.error()};
    manifests.push_back(std::move(manifest).value());
  }
  return manifests;
}

}  // namespace

int main(int argc, char** argv) {
  std::string capability_file, manifests_folder, out_file;
  // Takes options in pairs with their values; when one is repeated, the last value counts. A lone
  // last argument is not visited here.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--capability") capability_file = argv[i + 1];
    else if (option == "--manifests") manifests_folder = argv[i + 1];
    else if (option == "--out") out_file = argv[i + 1];
    else return usage();
  }
  // With the program name, complete pairs make `argc` odd: three options give 7. An even count
  // means an option without a value.
  if (argc % 2 == 0 || capability_file.empty() || manifests_folder.empty() || out_file.empty()) return usage();

  auto document = read_json(capability_file);
  if (!document) return fail(document.error());
  auto capability = resolve_acl::read_capability(document.value());
  if (!capability) return fail(capability_file + ": " + capability.error());
  auto manifests = read_manifests(manifests_folder);
  if (!manifests) return fail(manifests.error());
  // All reading and checking ends here, before anything is opened for writing, so bad input leaves
  // the earlier output as it was.
  auto table = resolve_acl::resolve(capability.value(), manifests.value());
  if (!table) return fail(table.error());

  // Written beside and renamed, so that a failed write never leaves a table the build takes as current.
  const std::string partial = out_file + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out << resolve_acl::table_source(table.value());
  // Closing flushes the buffer, and a full disk may show only then, so the stream is tested after
  // this. A failed open also ends up in that test, because writing to a failed stream does
  // nothing.
  out.close();
  std::error_code code;
  if (out) fs::rename(partial, out_file, code);
  if (!out || code) return fail(out_file + ": cannot be written");
  return 0;
}

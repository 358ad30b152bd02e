// embed_web: turns the built web application into the host's embedded web tree at build time.
//   embed_web scan  --dist DIR --stamp FILE   rewrite FILE only when DIR's files changed
//   embed_web build --dist DIR --out DIR --name BASE --header FILE --function NAME
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tools/embed_web/dist_tree.hpp"
#include "tools/embed_web/table_builder.hpp"
#include "tools/embed_web/table_writer.hpp"

namespace {

using lumor::embed_web::DistFile;

int fail(const std::string& message) {
  std::cerr << "embed_web: " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << "usage: embed_web scan --dist DIR --stamp FILE\n"
               "       embed_web build --dist DIR --out DIR --name BASE --header FILE --function NAME\n";
  return 2;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stamp keeps its time when nothing changed, so the build system sees no reason to re-embed.
int scan(const std::vector<DistFile>& files, const std::string& stamp) {
  const std::string fingerprint = lumor::embed_web::dist_fingerprint(files);
  // An empty folder's fingerprint is empty too: the stamp must still exist for the build to use it.
  if (std::filesystem::exists(stamp) && read_text(stamp) == fingerprint) return 0;
  std::ofstream out(stamp, std::ios::binary | std::ios::trunc);
  out << fingerprint;
  return out.flush() ? 0 : fail("cannot write " + stamp);
}

int build(const std::vector<DistFile>& files, std::map<std::string, std::string>& options) {
  auto table = lumor::embed_web::build_asset_table(files, std::max(1u, std::thread::hardware_concurrency()));
  if (!table) return fail(table.error());
  const lumor::embed_web::OutputNames names{options["--name"], options["--header"], options["--function"]};
  if (auto written = lumor::embed_web::write_table(table.value(), options["--out"], names); !written)
    return fail(written.error());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::map<std::string, std::string> options;
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  if (argc % 2 != 0) return usage();

  const bool is_scan = command == "scan" && options.size() == 2 && options.count("--dist") && options.count("--stamp");
  const bool is_build = command == "build" && options.size() == 5 && options.count("--dist") &&
                        options.count("--out") && options.count("--name") && options.count("--header") &&
                        options.count("--function");
  if (!is_scan && !is_build) return usage();

  auto files = lumor::embed_web::list_dist(options["--dist"]);
  if (!files) return fail(files.error());
  return is_scan ? scan(files.value(), options["--stamp"]) : build(files.value(), options);
}

// The generator as the build runs it: the real binary on trees of the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "framework/assets/embedded_assets.hpp"
#include "tools/embed_web/script_hash.hpp"
#include "tools/embed_web/table_writer.hpp"
#include "tree_fixture.hpp"

namespace lumor::testing {
namespace {
namespace fs = std::filesystem;


// Single quotes keep spaces and other special characters of a path away from the shell. The path
// must hold no single quote itself.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs the generator binary; its exit status, with its error output in `errors`.
int run_generator(const std::string& arguments, std::string* errors = nullptr) {
  // The folder goes away when the function returns, so the error output has to be read into
  // `errors` before that.
  TempDir scratch;
  const fs::path stderr_file = scratch.path() / "stderr";
  const int status = std::system((quoted(LUMOR_EMBED_WEB_TOOL) + " " + arguments + " 2>" + quoted(stderr_file)).c_str());
  if (errors) {
    const auto bytes = read_file(stderr_file);
    errors->assign(bytes.begin(), bytes.end());
  }
  // std::system gives a wait status, not the exit code itself, so it is unpacked before tests
  // compare it with 0, 1 or 2. -1 stands for a run that did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string build_arguments(const fs::path& dist, const fs::path& out, const std::string& function = "lumor::tree") {
  return "build --dist " + quoted(dist) + " --out " + quoted(out) + " --name web --header web.hpp --function " +
         function;
}

TEST(Generator, WritesTheTableItsLibraryBuildsAndTheSameBytesEachRun) {
  TempDir dir;
  write_tree(dir.path() / "dist", sample_tree());
  ASSERT_EQ(run_generator(build_arguments(dir.path() / "dist", dir.path() / "one")), 0);
  ASSERT_EQ(run_generator(build_arguments(dir.path() / "dist", dir.path() / "two")), 0);

  // The blob from the binary must equal the one that table_of packs inside this process, which
  // lets the other tests use table_of in place of the binary.
  EXPECT_EQ(read_file(dir.path() / "one" / "web.bin"), table_of(dir.path() / "dist").blob);
  // "web.S" is left out of the comparison because it names the absolute path of its own "web.bin",
  // which differs between "one" and "two".
  for (const char* file : {"web.bin", "web.cpp", "include/web.hpp"})
    EXPECT_EQ(read_file(dir.path() / "one" / file), read_file(dir.path() / "two" / file)) << file;
  const auto assembler = read_file(dir.path() / "one" / "web.S");
  const std::string incbin = ".incbin \"" + fs::absolute(dir.path() / "one" / "web.bin").string() + "\"";
  EXPECT_NE(std::string(assembler.begin(), assembler.end()).find(incbin), std::string::npos);
}

TEST(Generator, ReportsWhatItCannotDo) {
  TempDir dir;
  std::string errors;
  // Exit status 1 is for work that failed, with the reason in the error output; 2, further down,
  // is for a command line that lacks required arguments.
  EXPECT_EQ(run_generator(build_arguments(dir.path() / "missing", dir.path() / "out"), &errors), 1);
  EXPECT_NE(errors.find("embed_web: web tree folder not found"), std::string::npos) << errors;
  EXPECT_EQ(run_generator(build_arguments(dir.path(), dir.path() / "out", "lumor::2tree"), &errors), 1);
  EXPECT_NE(errors.find("not a C++ function name"), std::string::npos) << errors;
  EXPECT_EQ(run_generator("build --dist " + quoted(dir.path())), 2);
}

// The build re-embeds only when the stamp changes, so it must change exactly when the folder does.
TEST(Generator, ScanRewritesTheStampOnlyWhenTheFolderChanged) {
  TempDir dir;
  const fs::path dist = dir.path() / "dist";
  const fs::path stamp = dir.path() / "dist.stamp";
  write_tree(dist, {{"/index.html", bytes_of("<p>")}, {"/assets/a.js", bytes_of("1")}});
  const std::string scan = "scan --dist " + quoted(dist) + " --stamp " + quoted(stamp);
  ASSERT_EQ(run_generator(scan), 0);

  auto rescan_changes = [&] {
    const auto before = read_file(stamp);
    // Moving the stamp's time back an hour makes a rewrite visible even if it comes within the
    // same tick of the file system's clock.
    fs::last_write_time(stamp, fs::last_write_time(stamp) - std::chrono::hours(1));
    const auto time_before = fs::last_write_time(stamp);
    EXPECT_EQ(run_generator(scan), 0);
    const bool changed = read_file(stamp) != before;
    // The file is rewritten exactly when its bytes differ. A rewrite with equal bytes would move
    // the time and start the embedding for nothing.
    EXPECT_EQ(changed, fs::last_write_time(stamp) != time_before);
    return changed;
  };
  EXPECT_FALSE(rescan_changes());
  write_file(dist / "assets" / "b.js", bytes_of("2"));
  EXPECT_TRUE(rescan_changes());
  write_file(dist / "assets" / "a.js", bytes_of("3"));
  // "3" is as long as the "1" it replaces, so the size gives no hint. The time is pushed 5 seconds
  // on so that the change does not depend on the clock's resolution.
  fs::last_write_time(dist / "assets" / "a.js", fs::last_write_time(dist / "assets" / "a.js") + std::chrono::seconds(5));
  EXPECT_TRUE(rescan_changes());
  fs::remove(dist / "assets" / "b.js");
  EXPECT_TRUE(rescan_changes());
  // Folders do not count by themselves, just the files in them.
  fs::create_directories(dist / "empty-folder");
  EXPECT_FALSE(rescan_changes());
}

TEST(Generator, SpellsAnyKeyAsACppLiteral) {
  // Bytes outside plain ASCII become three-digit octal escapes: "č" is C4 8D in UTF-8, hence
  // \304\215. Octal escapes end after three digits, so the newline \012 followed by the character
  // 1 stays two characters.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", R"("/index.html")"},
      {R"(/a"b\c)", R"("/a\"b\\c")"},
      {"/mačka", R"("/ma\304\215ka")"},
      {"/\n1", R"("/\0121")"},
  };
  for (const auto& [bytes, literal] : cases) EXPECT_EQ(embed_web::cpp_string_literal(bytes), literal) << bytes;
}

}  // namespace
}  // namespace lumor::testing

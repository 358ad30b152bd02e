/*
 * Runs a copy of the probe program as a separate process and lets it replace its own file from a
 * local feed. SetUp copies the probe, signs and offers the update, and passes the feed address and
 * key through the environment. A test may then change the offer before it calls `run`. The outcome
 * is judged from outside: exit status, printed text, the program's bytes, what else lies in its
 * folder, and the marker that the new program writes when it starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "updater_support.hpp"

namespace lumor::testing {
namespace {

// A copy of a small program that updates itself from a loopback feed, as the real one would.
class UpdaterInstall : public ::testing::Test {
 protected:
  // Declared first because the key and the paths below are built from it.
  TempDir dir;
  SigningKey key{dir.path, "release"};
  FeedServer server;
  std::filesystem::path folder = dir.path / "program";
  std::filesystem::path program = folder / "Lumor";
  std::filesystem::path marker = dir.path / "marker";
  const std::string original = read_file(LUMOR_INSTALL_PROBE);
  const std::string update = read_file(LUMOR_NEW_PROGRAM);

  void SetUp() override {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(LUMOR_INSTALL_PROBE, program);
    offer(update, key.sign(update));
    ::setenv("LUMOR_PROBE_FEED", server.url("/latest.json").c_str(), 1);
    ::setenv("LUMOR_PROBE_KEY", key.public_line.c_str(), 1);
    ::setenv("LUMOR_PROBE_MARKER", marker.c_str(), 1);
  }

  // Takes the served bytes and the signature apart, so a test can offer a package that does not
  // match its signature. A second call replaces the first offer.
  void offer(const std::string& served, const std::string& signature) {
    server.route("/latest.json", {feed_text("0.7.0", server.url("/pkg"), signature)});
    server.route("/pkg", {served});
  }

  // Runs the copy (through `wrapper` when given); its exit status and what it printed.
  std::pair<int, std::string> run(bool restart, const std::string& wrapper = "") {
    ::setenv("LUMOR_PROBE_RESTART", restart ? "1" : "0", 1);
    // Kept outside `folder`, so the output file does not show up in folder_entries.
    const auto output = dir.path / "output";
    // With exec the shell becomes the probe, so the status is the probe's own. The redirection is
    // appended to a wrapper as well, so a wrapper must end with the command whose output matters.
    const auto command = (wrapper.empty() ? "exec '" + program.string() + "' --from-test" : wrapper) + " >'" +
                         output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // Gives -1 when the process was ended by a signal instead of exiting.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(output)};
  }

  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(UpdaterInstall, ReplacesTheProgramAndRestartsItWithItsArguments) {
  auto [status, output] = run(true);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(read_file(program), update);
  EXPECT_EQ(read_file(marker), "new program --from-test");
  // No temporary or backup file may be left beside the program.
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"Lumor"});
  struct stat info{};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The package arrives as plain bytes, so the install has to make the new file executable.
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

TEST_F(UpdaterInstall, WithoutARestartTheProgramIsReplacedAndTheAppEnds) {
  auto [status, output] = run(false);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "installed, exit 0\n");
  EXPECT_EQ(read_file(program), update);
  // The new program writes the marker as soon as it runs, so its absence shows that nothing was
  // restarted.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdaterInstall, ATamperedPackageWritesNothing) {
  auto tampered = update;
  // Flips one bit in the middle and keeps the length, so only the signature check can notice. The
  // signature offered is that of the unchanged update.
  tampered[tampered.size() / 2] ^= 1;
  offer(tampered, key.sign(update));
  auto [status, output] = run(true);
  // 3 is the probe's code for a refused install, so the check itself did find the update.
  EXPECT_EQ(status, 3);
  EXPECT_EQ(output, "updater: the package signature does not match\n");
  EXPECT_EQ(read_file(program), original);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"Lumor"});
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(UpdaterInstall, AFolderThatCannotBeWrittenIsRefused) {
  // Root writes anywhere, so the folder is made read-only by a mount of this test's own.
  const auto f = "'" + folder.string() + "'";
  // unshare gives the command its own mount namespace, so the read-only bind mount is invisible
  // outside and ends with it. The && keeps the probe from running if the mount or the chmod fails.
  // Any other user simply loses the write permission.
  const std::string wrapper = ::geteuid() == 0
                                  ? "unshare -m sh -c \"mount --bind -o ro " + f + " " + f + " && exec " + f +
                                        "/Lumor --from-test\""
                                  : "chmod a-w " + f + " && exec '" + program.string() + "' --from-test";
  auto [status, output] = run(true, wrapper);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(status, 3) << output;
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(output.starts_with("updater: cannot write to the folder " + folder.string() + ": ")) << output;
  EXPECT_EQ(read_file(program), original);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace lumor::testing

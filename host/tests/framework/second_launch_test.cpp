// The second launch as two real processes on every system: this test program run again as the second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "framework/builder.hpp"
#include "framework/plugins/single_instance.hpp"
#include "framework/testing/testing_backend.hpp"
#include "platform/process.hpp"

namespace lumor::fw {
namespace {

constexpr const char* second_launch_variable = "LUMOR_TEST_SECOND_LAUNCH";

void set_variable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// The backend pointer only observes: ownership goes into the build, so use it only while app holds
// a value.
struct Instance {
  testing::TestingBackend* backend = nullptr;
  std::optional<App> app;
};

Instance build_instance(const std::string& identifier, SecondInstanceCallback callback) {
  Instance instance;
  auto backend = std::make_unique<testing::TestingBackend>();
  // Taken before the move below, which leaves the local unique_ptr empty.
  instance.backend = backend.get();
  Builder builder;
  builder.plugin(std::make_unique<SingleInstancePlugin>(std::move(callback)));
  Context context;
  context.config.identity.identifier = identifier;
  auto built = builder.build(std::move(context), std::move(backend));
  EXPECT_TRUE(built.ok()) << built.error();
  if (built.ok()) instance.app.emplace(std::move(built).value());
  return instance;
}

// Only as the second process of the test below: its build must end the process with code 0.
TEST(SecondLaunch, EndsInTheBuild) {
  const char* identifier = std::getenv(second_launch_variable);
  if (!identifier) GTEST_SKIP() << "runs as the second launch of HandsOverItsArgumentsAndEnds";
  build_instance(identifier, nullptr);
  ADD_FAILURE() << "the second launch was built as an instance of its own";
  // A code other than 0 reaches the first process through std::system and fails its status check.
  std::exit(3);
}

TEST(SecondLaunch, HandsOverItsArgumentsAndEnds) {
  // The random number keeps this run apart from other runs of the test on the same machine.
  const auto identifier = "example.lumor.test." + std::to_string(std::random_device{}());
  std::vector<std::string> handed_args;
  std::string handed_cwd;
  bool called = false;
  auto first = build_instance(identifier, [&](const AppHandle&, std::vector<std::string> args, std::string cwd) {
    called = true;
    handed_args = std::move(args);
    handed_cwd = std::move(cwd);
  });
  ASSERT_TRUE(first.app);

  // Must come before std::system, because the child inherits the environment; without the variable
  // it would skip its test, also end with 0, and hand over nothing.
  set_variable(second_launch_variable, identifier);
  const auto program = platform::executable_path().value().string();
  // The quotes allow for spaces in the program's path. The mark goes last so that args.back()
  // finds it.
  const auto command = "\"" + program + "\" --gtest_filter=SecondLaunch.EndsInTheBuild mark-of-the-second";
  // Blocks until the second process ends, and the first drains nothing meanwhile, so the second
  // has to finish without any work from this thread.
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Stands in for a main loop: each round drains the backend and sleeps 5 ms, for at most 30
  // seconds.
  while (!called && std::chrono::steady_clock::now() < deadline) {
    first.backend->drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(called) << "the running instance heard nothing";
  ASSERT_FALSE(handed_args.empty());
  EXPECT_EQ(handed_args.back(), "mark-of-the-second");
  EXPECT_FALSE(handed_cwd.empty());
}

}  // namespace
}  // namespace lumor::fw

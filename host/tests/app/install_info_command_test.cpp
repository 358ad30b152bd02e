/*
 * Calls install_info through the app and checks the shape of its JSON, then moves the ProgramFiles
 * variable so that perMachine changes from false to true.
 */
#include <cstdlib>

#include "app_fixture.hpp"
#include "platform/process.hpp"

namespace lumor::testing {
namespace {

// The variable belongs to the whole process, so it is removed after the test to keep it from
// reaching later ones.
class InstallInfoCommand : public AppFixture {
 protected:
  void TearDown() override {
    unset_variable("ProgramFiles");
    AppFixture::TearDown();
  }
};

// This test program's folder is writable, so only the program-files test can make it per-machine.
TEST_F(InstallInfoCommand, AnswersAtOnceWithTheThreeFactsInOrder) {
  unset_variable("ProgramFiles");
  const auto plain = call("install_info");
  ASSERT_TRUE(plain && plain->resolved);
  EXPECT_EQ(compact(plain->value).substr(0, 14), "{\"perMachine\":");
  ASSERT_EQ(plain->value.size(), 3u);
  EXPECT_EQ(plain->value["perMachine"], false);
  EXPECT_TRUE(plain->value["canElevate"].is_boolean());
  EXPECT_TRUE(plain->value["updatesDisabled"].is_boolean());

  // Two steps up from the executable gives the parent of its folder, so the program counts as
  // installed below it.
  const auto folder = platform::executable_path().value().parent_path().parent_path();
  set_variable("ProgramFiles", folder);
  const auto installed = call("install_info");
  ASSERT_TRUE(installed && installed->resolved);
  EXPECT_EQ(installed->value["perMachine"], true);
}

}  // namespace
}  // namespace lumor::testing

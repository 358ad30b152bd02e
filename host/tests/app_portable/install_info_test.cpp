/*
 * Tests the decision behind install_info as a pure function: facts about the system go in as plain
 * values, so Windows paths and rights can be checked on any platform. Most tests start from
 * plain_facts, whose answer is false throughout, and change the facts that matter to one output of
 * decide_install_info. A fact may also be a failed call, and the tests fix what the answer is
 * then.
 */
#include "lib/install_info.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumor {
namespace {

using platform::Elevation;
using ProgramFiles = std::array<std::optional<std::string>, 3>;

// Stands for any call that failed. Being a separate state, it is not the same as a call that
// succeeded and found nothing.
const fw::Error failed{"the call failed"};

// A writable folder outside the program-files folders, a user without rights, no policy.
InstallFacts plain_facts() {
  InstallFacts facts;
  facts.executable_path = "C:\\Users\\ziak\\AppData\\Local\\Lumor\\lumor.exe";
  facts.program_files = {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Program Files"};
  facts.probe_created = true;
  facts.elevation = Elevation::default_;
  facts.administrator = false;
  // The outer result is a success and the inner optional is empty: the policy was read and is not
  // set.
  facts.disable_updates = std::optional<std::uint32_t>{};
  return facts;
}

TEST(InstallInfo, EveryFailedCallStillGivesAnAnswer) {
  // With no path and no successful write probe, the folder counts as not writable, so perMachine
  // is true. The other two answers need positive evidence and stay false.
  InstallFacts facts;  // nothing obtained, every call failed
  facts.program_files = {};
  const auto info = decide_install_info(facts);
  EXPECT_TRUE(info.per_machine);
  EXPECT_FALSE(info.can_elevate);
  EXPECT_FALSE(info.updates_disabled);
  EXPECT_EQ(compact(install_info_json(info)), R"({"perMachine":true,"canElevate":false,"updatesDisabled":false})");
}

TEST(InstallInfo, ProgramFilesFoldersMatchWhateverTheCaseAndSlashes) {
  struct Case {
    std::string executable;
    ProgramFiles folders;
    bool inside;
  };
  // "C:\Program Files\Lumor\lumor.exe" must match "c:/program files/", so case, slash direction
  // and a closing slash make no difference. The folder itself is not inside itself, and an empty
  // entry must not match every path.
  const Case cases[] = {
      {"C:\\Program Files\\Lumor\\lumor.exe", {"C:\\Program Files", std::nullopt, std::nullopt}, true},
      {"C:\\Program Files\\Lumor\\lumor.exe", {"c:/program files/", std::nullopt, std::nullopt}, true},
      {"c:/PROGRAM FILES/lumor/LUMOR.EXE", {"C:\\Program Files\\", std::nullopt, std::nullopt}, true},
      {"C:\\Programy Žiakov\\Lumor\\lumor.exe", {"c:\\PROGRAMY ŽIAKOV", std::nullopt, std::nullopt}, true},
      {"C:\\Program Files (x86)\\Lumor\\lumor.exe", {std::nullopt, "C:\\Program Files (x86)", std::nullopt}, true},
      // An empty or missing entry is skipped, the others still count.
      {"D:\\Apps\\Lumor\\lumor.exe", {"C:\\Program Files", "", "d:\\apps"}, true},
      {"D:\\Apps\\Lumor\\lumor.exe", {"", std::nullopt, std::nullopt}, false},
      {"D:\\Apps\\Lumor\\lumor.exe", {std::nullopt, std::nullopt, std::nullopt}, false},
      // Whole folder names only.
      {"C:\\Program Files Extra\\lumor.exe", {"C:\\Program Files", std::nullopt, std::nullopt}, false},
      {"C:\\Program Files", {"C:\\Program Files", std::nullopt, std::nullopt}, false},
      {"", {"C:\\Program Files", std::nullopt, std::nullopt}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_program_files(c.executable, c.folders), c.inside) << c.executable;
}

TEST(InstallInfo, PerMachineWhenInProgramFilesOrNotWritable) {
  struct Case {
    std::optional<std::string> executable;
    bool probe_created;
    bool per_machine;
  };
  // Either reason is enough: a program-files path gives true even if the probe succeeded, and a
  // failed probe gives true wherever the program is. Only a writable folder elsewhere gives false.
  const Case cases[] = {
      {"C:\\Program Files\\Lumor\\lumor.exe", true, true},
      {"C:\\Program Files\\Lumor\\lumor.exe", false, true},
      {"C:\\Users\\ziak\\AppData\\Local\\Lumor\\lumor.exe", true, false},
      {"C:\\Users\\ziak\\AppData\\Local\\Lumor\\lumor.exe", false, true},
      {"E:\\Skola\\Lumor\\lumor.exe", false, true},  // a read-only folder elsewhere
      {std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    auto facts = plain_facts();
    facts.executable_path = c.executable;
    facts.probe_created = c.probe_created;
    EXPECT_EQ(decide_install_info(facts).per_machine, c.per_machine)
        << c.executable.value_or("(none)") << " probe " << c.probe_created;
  }
}

TEST(InstallInfo, CanElevateBySplitRightsElseByMembership) {
  struct Case {
    fw::Result<Elevation> elevation;
    fw::Result<bool> administrator;
    bool can_elevate;
  };
  // Full and limited both mean that the user's rights are split, so the answer is true whatever
  // the membership call says. For default_ or a failed elevation call the administrator fact
  // decides, and if that failed too the answer is false.
  const Case cases[] = {
      {Elevation::default_, false, false}, {Elevation::default_, true, true}, {Elevation::default_, failed, false},
      {Elevation::full, false, true},      {Elevation::full, true, true},     {Elevation::full, failed, true},
      {Elevation::limited, false, true},   {Elevation::limited, true, true},  {Elevation::limited, failed, true},
      {failed, false, false},              {failed, true, true},              {failed, failed, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto facts = plain_facts();
    facts.elevation = cases[i].elevation;
    facts.administrator = cases[i].administrator;
    // The index names the failing case, since several cases share the same expected value.
    EXPECT_EQ(decide_install_info(facts).can_elevate, cases[i].can_elevate) << "case " << i;
  }
}

TEST(InstallInfo, UpdatesDisabledOnlyByANonZeroPolicyValue) {
  struct Case {
    fw::Result<std::optional<std::uint32_t>> policy;
    bool disabled;
  };
  // Unset, zero and failed all leave updates on. Any other number turns them off, so 0xFFFFFFFF
  // counts just like 1.
  const Case cases[] = {
      {std::optional<std::uint32_t>{}, false}, {std::optional<std::uint32_t>{0}, false},
      {std::optional<std::uint32_t>{1}, true}, {std::optional<std::uint32_t>{0xFFFFFFFF}, true},
      {failed, false},  // a value of another type, or a store others could write
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto facts = plain_facts();
    facts.disable_updates = cases[i].policy;
    EXPECT_EQ(decide_install_info(facts).updates_disabled, cases[i].disabled) << "case " << i;
  }
}

}  // namespace
}  // namespace lumor

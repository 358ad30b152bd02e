/*
 * Checks by table that filter_file_name keeps ASCII letters, digits, dots, hyphens and
 * underscores, cuts the result at 80 characters, and gives the fallback when the rest is empty or
 * starts with a dot.
 */
#include "lib/file_name_filter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumor {
namespace {

TEST(FilterFileName, KeepsOnlyPlainCharactersUpToEighty) {
  struct Case {
    std::string name, suggested;
  };
  // Exactly the limit, so one more kept character would fail.
  const std::string eighty(80, 'a');
  const Case cases[] = {
      {"Záloha 2024/05.json", "Zloha202405.json"},
      {"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
      {"a..b", "a..b"},
      {"Za-lo_ha.9", "Za-lo_ha.9"},
      {std::string(100, 'a') + ".pdf", eighty},
      {"ž" + eighty + "ž.pdf", eighty},  // dropped characters do not count
      {"\xF0\x9F\x98\x80mama.csv", "mama.csv"},
      {"", "fallback"},
      {"***", "fallback"},
      {"  / ", "fallback"},
      {".json", "fallback"},
      {"ä.json", "fallback"},
      {"." + eighty, "fallback"},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_file_name(c.name, "fallback"), c.suggested) << c.name;
}

}  // namespace
}  // namespace lumor

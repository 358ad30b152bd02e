/*
 * Checks Unicode lower-casing, strict UTF-8 validation and lossy repair on literal text and raw
 * bytes.
 */
#include "lib/unicode_text.hpp"

#include <gtest/gtest.h>

namespace lumor {
namespace {

TEST(LowerCase, FollowsUnicodeNotTheLocale) {
  EXPECT_EQ(lower_case("C:\\PROGRAM FILES\\Lumor"), "c:\\program files\\lumor");
  EXPECT_EQ(lower_case("ŽLUŤOUČKÝ ĽADOVEC Ä"), "žluťoučký ľadovec ä");
  EXPECT_EQ(lower_case("ΑΒΓ Σ ДЖЯ Ǆ"), "αβγ σ джя ǆ");
  EXPECT_EQ(lower_case("\xC4\xB0"), "i\xCC\x87");  // İ lower-cases to two characters
  EXPECT_EQ(lower_case("ǅ Ā ā ß 1/2"), "ǆ ā ā ß 1/2");
}

TEST(Utf8, StrictCheckAndLossyRepair) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("\xEF\xBB\xBF\xC5\xBE\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
  // The list covers stray, cut-off and overlong sequences, a surrogate and a value above U+10FFFF.
  for (const char* bad : {"\xBE", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(is_utf8(bad)) << bad;
  }
  // The literal is split because "\xBEb" would read b as another hex digit. The cut-off pair E2 82
  // becomes one U+FFFD.
  EXPECT_EQ(utf8_lossy(std::string_view("a\xBE" "b\xE2\x82")), "a\uFFFDb\uFFFD");
  EXPECT_EQ(utf8_lossy(std::u16string_view(u"C:\\\xD800x\\\xD83D\xDE00")), "C:\\\uFFFDx\\\U0001F600");
}

}  // namespace
}  // namespace lumor

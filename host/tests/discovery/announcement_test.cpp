// The teacher's side: reading AnnounceInfo, cleaning and checking it, and the datagram bytes.
#include <gtest/gtest.h>

#include <string>

#include "discovery/announce_info.hpp"
#include "discovery/announcement.hpp"
#include "discovery/classroom_announce.hpp"
#include "discovery/json_record.hpp"
#include "discovery/room_code.hpp"

namespace lumor::discovery {
namespace {

// Checks the teacher's side as a text pipeline without sockets: JSON text goes through
// parse_unique_keys, read_announce_info and announcement_bytes, and the resulting datagram is
// compared byte for byte. Later tests take the stages apart: an argument of the wrong shape or
// type fails in the reader, while a readable but unacceptable value fails in announcement_bytes.
// The parser and the room code check are also tried on their own. When an earlier stage breaks,
// the helpers record a test failure and go on with a null or empty value rather than read a
// missing result.
Json parsed(std::string_view text) {
  auto value = parse_unique_keys(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Json());
}

// A refusal comes back as text behind "refused: ", so one string comparison covers both outcomes;
// a datagram starts with a brace and cannot be mistaken for it. The reader has to succeed here, so
// input it rejects belongs in the AnnounceInfoReader test.
std::string bytes_for(std::string_view info_text, std::uint16_t port = 47803) {
  auto info = read_announce_info(parsed(info_text));
  EXPECT_TRUE(info.ok()) << info_text;
  if (!info) return {};
  auto bytes = announcement_bytes(info.value(), port);
  return bytes ? bytes.value() : "refused: " + bytes.error();
}

TEST(AnnouncementBytes, AreCompactWithKeysInOrderAndNickLeftOutWhenAbsent) {
  EXPECT_EQ(bytes_for(R"({"code":"R2M0-22G0","teacherNick":{"animal":41,"adjective":3},"name":"3.B"})"),
            R"({"app":"lumor","v":1,"name":"3.B","teacherNick":{"adjective":3,"animal":41},"port":47803,"code":"R2M0-22G0"})");
  // One expected text serves a missing nick, a null nick, an unknown extra key and the array form.
  // In the array, position names the field, so the null has to hold the nick's place.
  const std::string without_nick = R"({"app":"lumor","v":1,"name":"3.B","port":47803,"code":"R2M0-22G0"})";
  EXPECT_EQ(bytes_for(R"({"name":"3.B","code":"R2M0-22G0"})"), without_nick);
  EXPECT_EQ(bytes_for(R"({"name":"3.B","teacherNick":null,"code":"R2M0-22G0"})"), without_nick);
  EXPECT_EQ(bytes_for(R"({"name":"3.B","code":"R2M0-22G0","room":"ignored"})"), without_nick);
  EXPECT_EQ(bytes_for(R"(["3.B",null,"R2M0-22G0"])"), without_nick) << "array form";
}

TEST(AnnouncementBytes, CleanTheNameTrimmingFirstThenDroppingControlsThenCutting) {
  struct Case {
    const char* typed;  // JSON string literal
    const char* announced;
  };
  // Row two fixes the order of the steps: trimming stops at the leading U+0007, which is dropped
  // only afterwards, so the blank behind it survives. Dropping controls first would give "3.B". In
  // row four, 25 letters are cut to the first 20.
  const Case cases[] = {
      {R"("  Trieda\t3.\u0007B  ")", "Trieda3.B"},
      {R"("\u0007 3.B \u0085")", " 3.B"},  // blank behind a removed control stays; U+0085 is white space
      {R"("\u2003Čítanie\u00a0")", "Čítanie"},
      {R"("abcdefghijklmnopqrstuvwxy")", "abcdefghijklmnopqrst"},
      {R"("   ")", ""},
      {R"("a\"b\\c")", R"(a\"b\\c)"},
  };
  for (const auto& c : cases) {
    // The typed literal brings its own quotes. The announced text is put between quotes here, so
    // it must already be in JSON-escaped form, as in the last row.
    EXPECT_EQ(bytes_for(std::string(R"({"code":"R2M0-22G0","name":)") + c.typed + "}"),
              std::string(R"({"app":"lumor","v":1,"name":")") + c.announced + R"(","port":47803,"code":"R2M0-22G0"})")
        << c.typed;
  }
}

TEST(AnnouncementBytes, KeepTwentyFourByteCharactersWholeAsUtf8) {
  std::string name;
  for (int i = 0; i < 20; ++i) name += "\xF0\x9F\xA6\x8A";  // U+1F98A
  const auto bytes = bytes_for(R"({"code":"R2M0-22G0","name":")" + name + "\xF0\x9F\xA6\x8A\"}");
  EXPECT_EQ(bytes, R"({"app":"lumor","v":1,"name":")" + name + R"(","port":47803,"code":"R2M0-22G0"})");
  EXPECT_EQ(name.size(), 80u);
}

TEST(AnnouncementBytes, RefuseWhatAReceiverWouldDrop) {
  const std::string refused = std::string("refused: ") + INVALID_ANNOUNCEMENT_TEXT;
  // The seventh code has an en dash in place of the hyphen, which looks alike but takes three
  // bytes in UTF-8.
  for (const char* code : {"r2m0-22g0", "R2M0-22GI", "R2M0-22GL", "R2M0-22GO", "R2M0-22GU", "R2M022-G0", "R2M0–22G0",
                           "R2M0 22G0", "R2M0-22G00", ""}) {
    EXPECT_EQ(bytes_for(std::string(R"({"name":"x","code":")") + code + "\"}"), refused) << code;
  }
  // 255 is the highest nick index that passes. Eight characters are enough to tell a datagram from
  // the "refused:" text.
  EXPECT_EQ(bytes_for(R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":255,"animal":255}})")
                .substr(0, 8),
            R"({"app":")");
  // 256 fits the reader's range of 0 to 65535, so it gets through read_announce_info and is
  // refused one stage later.
  EXPECT_EQ(bytes_for(R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":256,"animal":0}})"), refused);
  EXPECT_EQ(bytes_for(R"({"name":"x","code":"R2M0-22G0","teacherNick":[0,256]})"), refused);
  EXPECT_EQ(bytes_for(R"({"name":"x","code":"R2M0-22G0"})", 47820), refused) << "room port out of range";
  EXPECT_EQ(bytes_for(R"({"name":"x","code":"R2M0-22G0"})", 47799), refused);
  EXPECT_NE(bytes_for(R"({"name":"x","code":"R2M0-22G0"})", 47819), refused);
}

TEST(AnnounceInfoReader, RefusesUnreadableArgumentsWithMessagesNamingTheTypes) {
  struct Case {
    const char* info;
    const char* message_part;
  };
  // The reader checks shape and type only, which is why 70000 fails here but 256 does not. The
  // array of two strings shows that the nick's slot cannot be left out, though the key can be in
  // the object form.
  const Case cases[] = {
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":70000,"animal":1}})", "0 to 65535"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":1.5,"animal":1}})", "0 to 65535"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":-1,"animal":1}})", "0 to 65535"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":"1","animal":1}})", "0 to 65535"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":{"adjective":1}})", "missing field `animal`"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":[1]})", "TeacherNick with 2 elements"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":[1,2,3]})", "TeacherNick with 2 elements"},
      {R"({"name":"x","code":"R2M0-22G0","teacherNick":"fox"})", "expected TeacherNick"},
      {R"({"code":"R2M0-22G0"})", "missing field `name`"},
      {R"({"name":"x"})", "missing field `code`"},
      {R"({"name":null,"code":"R2M0-22G0"})", "invalid type: null"},
      {R"({"name":3,"code":"R2M0-22G0"})", "invalid type: number"},
      {R"(["x","R2M0-22G0"])", "AnnounceInfo with 3 elements"},
      {R"("x")", "expected AnnounceInfo"},
  };
  for (const auto& c : cases) {
    auto info = read_announce_info(parsed(c.info));
    ASSERT_FALSE(info.ok()) << c.info;
    EXPECT_NE(info.error().find(c.message_part), std::string::npos) << c.info << " -> " << info.error();
  }
}

TEST(UniqueKeyParse, RefusesAKeyGivenTwiceAtAnyDepthAndAnythingButOneValue) {
  // The repeated name has another key between its two uses, so comparing neighbouring keys would
  // not be enough to find it.
  EXPECT_FALSE(parse_unique_keys(R"({"name":"a","code":"R2M0-22G0","name":"b"})"));
  EXPECT_FALSE(parse_unique_keys(R"({"teacherNick":{"adjective":1,"animal":2,"animal":3}})"));
  EXPECT_FALSE(parse_unique_keys(R"([{"a":1},{"b":1,"b":2}])"));
  EXPECT_TRUE(parse_unique_keys(R"([{"a":1},{"a":2}])")) << "equal keys in sibling objects are fine";
  EXPECT_TRUE(parse_unique_keys(R"({"a":{"a":1}})")) << "and in nested ones";
  EXPECT_TRUE(parse_unique_keys(" \r\n\t{}\n "));
  EXPECT_FALSE(parse_unique_keys("{} {}"));
  EXPECT_FALSE(parse_unique_keys("{}x"));
  EXPECT_FALSE(parse_unique_keys("\xEF\xBB\xBF{}")) << "a byte order mark is no white space";
  EXPECT_FALSE(parse_unique_keys(R"({"a":1,})"));
  EXPECT_FALSE(parse_unique_keys(""));
}

TEST(RoomCode, IsTheShownFormInCapitalsOnly) {
  for (const char* code : {"R2M0-22G0", "0000-0000", "ZZZZ-ZZZZ", "1800-008K"}) EXPECT_TRUE(is_room_code(code)) << code;
  // "R2M0--22G" has the right length of nine, but a hyphen where a character belongs, so length
  // and hyphen position alone do not decide.
  for (const char* code : {"r2m0-22g0", "R2M0-22Gi", "I000-0000", "L000-0000", "O000-0000", "U000-0000", "R2M022G0",
                           "R2M0_22G0", "R2M0-22G0 ", " R2M0-22G0", "R2M0--22G", "R2M0-22G"}) {
    EXPECT_FALSE(is_room_code(code)) << code;
  }
}

}  // namespace
}  // namespace lumor::discovery

/*
 * Checks what parse_page_message makes of a text: the JSON value, the record of repeated keys kept
 * beside it, and the error given when the text is discarded. The first test runs a table of texts
 * through first_repeat, which walks the repeats record down a path and reads its first entry. The
 * remaining tests cover the merged value, an object with many keys, and refused texts, where
 * value, error and repeats are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/page_message.hpp"

namespace lumor::fw {
namespace {

// The first repeat inside the value at `path`, or "-" when there is none.
std::string first_repeat(const PageMessage& message, const std::vector<std::string>& path) {
  // Works on a copy, since each token replaces the record with that of the named member. Array
  // elements are addressed by their index written as text, so {"args", "list", "3"} reaches the
  // fourth element.
  auto repeats = message.repeated_keys;
  for (const auto& token : path) repeats = repeats.member(token);
  // An empty key that repeats gives "" and no repeat gives "-", so the two results stay apart; no
  // case repeats a key named "-".
  return repeats.first().value_or("-");
}

TEST(PageMessage, FindsTheFirstKeyGivenTwiceInsideTheValuesItKeeps) {
  struct Case {
    const char* text;
    std::vector<std::string> path;
    const char* first;
  };
  const Case cases[] = {
      {R"({"cmd":"x","args":{"a":1}})", {}, "-"},
      {R"({"a":1,"a":2})", {}, "a"},
      {R"({"":1,"":2})", {}, ""},
      {R"({"a":{"k":1},"b":{"k":1}})", {}, "-"},
      {R"({"args":{"info":{"name":"x","code":"y","name":"z"}}})", {"args", "info"}, "name"},
      {R"({"args":{"info":{"name":"x","code":"y","name":"z"}}})", {"args"}, "name"},
      {R"({"args":{"info":{"name":"x"}},"other":{"k":1,"k":2}})", {"args"}, "-"},
      {R"({"args":{"list":[1,{"k":1},[{"k":1,"k":2}],{"j":1,"j":1}]}})", {"args", "list"}, "k"},
      {R"({"args":{"list":[1,{"k":1},[{"k":1,"k":2}],{"j":1,"j":1}]}})", {"args", "list", "1"}, "-"},
      {R"({"args":{"list":[1,{"k":1},[{"k":1,"k":2}],{"j":1,"j":1}]}})", {"args", "list", "3"}, "j"},
      // The text's order, not the keys' order.
      {R"({"args":{"y":{"b":1,"b":2},"x":{"a":1,"a":2}}})", {"args"}, "b"},
      {R"({"args":{"k":1,"k":2,"info":{"n":1,"n":2}}})", {"args", "info"}, "n"},
      {R"({"args":{"k":1,"k":2,"info":{"n":1,"n":2}}})", {"args"}, "k"},
      // A value that a later repeat replaced takes its repeats with it.
      {R"({"args":{"info":{"n":1,"n":2},"info":{"n":1}}})", {"args", "info"}, "-"},
      {R"({"args":{"info":{"n":1,"n":2},"info":{"n":1}}})", {"args"}, "info"},
      {R"({"args":{"info":{"n":1}},"args":{"info":{"n":1,"n":2}}})", {"args", "info"}, "n"},
      {R"({"args":{"info":{"n":1,"n":2}},"args":{"info":{"n":1}}})", {"args", "info"}, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(first_repeat(parse_page_message(c.text), c.path), c.first) << c.text;
}

TEST(PageMessage, KeepsEachKeyInItsFirstPlaceWithItsLastValue) {
  const auto message = parse_page_message(R"({"a":1,"b":[true,null,"x",-2,2.5],"a":{"c":3}})");
  EXPECT_EQ(compact(message.value), R"({"a":{"c":3},"b":[true,null,"x",-2,2.5]})");
}

TEST(PageMessage, ManyKeysInOneObjectAreAllKeptAndTheirRepeatFound) {
  std::string text = "{";
  for (int i = 0; i < 40000; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The loop has already written k39999, so the text holds 40001 members but 40000 distinct keys,
  // and the repeat comes at the very end.
  text += "\"k39999\":0}";
  const auto message = parse_page_message(text);
  ASSERT_TRUE(message.value.is_object());
  EXPECT_EQ(message.value.size(), 40000u);
  EXPECT_EQ(message.value["k0"], 0);
  // k39999 keeps its place as last key but takes the later value, 0 in place of 39999.
  EXPECT_EQ(message.value.back(), 0);
  EXPECT_EQ(message.repeated_keys.first(), "k39999");
}

TEST(PageMessage, TextThatIsNoJsonOrNestsTooDeepIsDiscardedWithItsReason) {
  struct Case {
    std::string text;
    std::string error;  // a part of it
  };
  // Two levels give "[[]]".
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const Case cases[] = {
      {R"({"a":1,"a":)", "parse error"},
      {R"({"a":1} x)", "parse error"},
      {std::string(R"({"a":1})") + '\0' + "junk", "NUL byte"},
      {std::string(R"({"a":1})") + '\0', "NUL byte"},
      {"1e400", "number overflow"},
      {nested(MAX_PAGE_MESSAGE_DEPTH + 1), "nested deeper than 64 levels"},
      {std::string(100000, '['), "nested deeper than 64 levels"},
      {"{\"a\":" + nested(MAX_PAGE_MESSAGE_DEPTH), "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    const auto message = parse_page_message(c.text);
    // The cut at 80 characters keeps a failure on the 100000 brackets readable.
    EXPECT_TRUE(message.value.is_discarded()) << c.text.substr(0, 80);
    EXPECT_NE(message.error.find(c.error), std::string::npos) << message.error;
    EXPECT_FALSE(message.repeated_keys.first());
  }
  // The accepted side of the limit: exactly the maximum depth parses and dumps unchanged, while
  // one level more is refused above.
  EXPECT_EQ(parse_page_message(nested(MAX_PAGE_MESSAGE_DEPTH)).value.dump(), nested(MAX_PAGE_MESSAGE_DEPTH));
}

}  // namespace
}  // namespace lumor::fw

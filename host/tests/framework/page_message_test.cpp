#include <gtest/gtest.h>

#include "framework/page_message.hpp"

namespace lumor::fw {
namespace {

std::vector<std::string> repeats(const std::vector<RepeatedKey>& found) {
  std::vector<std::string> out;
  for (const auto& repeat : found) out.push_back(repeat.object.to_string() + " " + repeat.key);
  return out;
}

TEST(PageMessage, FindsEveryObjectWithAKeyGivenTwiceAndKeepsTheLastValue) {
  struct Case {
    const char* text;
    std::vector<std::string> repeated;
  };
  const Case cases[] = {
      {R"({"cmd":"x","args":{"a":1}})", {}},
      {R"({"a":1,"a":2})", {" a"}},
      {R"({"args":{"info":{"name":"x","code":"y","name":"z"}}})", {"/args/info name"}},
      {R"({"args":{"list":[1,{"k":1},[{"k":1,"k":2}],{"k":1,"k":1}]}})", {"/args/list/2/0 k", "/args/list/3 k"}},
      {R"({"args":{"a/b":{"~":1,"~":2}}})", {"/args/a~1b ~"}},
      {R"({"a":{"k":1},"b":{"k":1}})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(repeats(parse_page_message(c.text).repeated_keys), c.repeated) << c.text;
  EXPECT_EQ(parse_page_message(R"({"a":1,"a":2})").value, Json::parse(R"({"a":2})"));
}

TEST(PageMessage, TextThatIsNoJsonIsDiscardedWithNoRepeats) {
  const auto message = parse_page_message(R"({"a":1,"a":)");
  EXPECT_TRUE(message.value.is_discarded());
  EXPECT_TRUE(message.repeated_keys.empty());
}

TEST(PageMessage, RepeatsUnderAValueAreRelativeToIt) {
  const auto message = parse_page_message(R"({"args":{"k":1,"k":2,"info":{"n":1,"n":2}},"other":{"x":1,"x":2}})");
  EXPECT_EQ(repeats(repeated_keys_under(message.repeated_keys, Json::json_pointer("/args"))),
            (std::vector<std::string>{" k", "/info n"}));
  EXPECT_EQ(repeats(repeated_keys_under(message.repeated_keys, Json::json_pointer("/args/info"))),
            (std::vector<std::string>{" n"}));
  EXPECT_TRUE(repeated_keys_under(message.repeated_keys, Json::json_pointer("/arg")).empty());
}

}  // namespace
}  // namespace lumor::fw

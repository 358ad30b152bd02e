/*
 * Checks the classroom commands as a page would call them, through the fixture's dispatcher:
 * sending and stopping with no room open, the order and wording of argument errors, and the start
 * of a real room. Most calls answer at once, while starting a room answers later through a future.
 */
#include <future>

#include "app_fixture.hpp"

namespace lumor::testing {
namespace {

using ClassroomCommands = AppFixture;

// Without a room, sending to everyone or to one student answers 0 instead of refusing, and
// stopping answers null.
TEST_F(ClassroomCommands, SendAndStopWithoutARoom) {
  auto all = call("classroom_send", {{"data", "x"}});
  ASSERT_TRUE(all && all->resolved);
  EXPECT_EQ(all->value, 0);
  auto one = call("classroom_send", {{"to", "s9"}, {"data", "x"}});
  ASSERT_TRUE(one && one->resolved);
  EXPECT_EQ(one->value, 0);
  auto stop = call("classroom_stop");
  ASSERT_TRUE(stop && stop->resolved);
  EXPECT_TRUE(stop->value.is_null());
}

TEST_F(ClassroomCommands, SendDecodesItsArgumentsInOrder) {
  auto bad_to = call("classroom_send", {{"to", 5}, {"data", "x"}});
  ASSERT_TRUE(bad_to);
  EXPECT_FALSE(bad_to->resolved);
  EXPECT_TRUE(bad_to->value.get<std::string>().starts_with("invalid args `to` for command `classroom_send`: "));
  // A null `to` passes as if it were absent, so the error is about `data`, the next argument.
  auto no_data = call("classroom_send", {{"to", nullptr}});
  ASSERT_TRUE(no_data);
  EXPECT_EQ(no_data->value,
            "invalid args `data` for command `classroom_send`: command classroom_send missing required key data");
}

// Uses call_text because a Json value keeps one entry per key and would lose the repetition before
// the command saw it.
TEST_F(ClassroomCommands, AnnounceReadsARecordWithAKeyGivenTwiceAsUnreadable) {
  const std::string refused = "invalid args `info` for command `classroom_announce`: duplicate field ";
  struct Case {
    const char* args;
    std::string answer;
  };
  // A key repeated inside the record is refused, at the top or in the nested nickname. In the last
  // case the first `info` has the repeated name, but the second replaces it, so only the command's
  // own refusal remains.
  const Case cases[] = {
      {R"({"info":{"name":"2.A","name":"3.B","code":"R2M022G0"}})", refused + "`name`"},
      {R"({"info":{"name":"2.A","teacherNick":{"adjective":1,"adjective":2,"animal":3},"code":"R2M022G0"}})",
       refused + "`adjective`"},
      // The arguments themselves are a plain map: the last value counts, and the call goes on.
      {R"({"info":{"name":"2.A","code":"R2M022G0"},"info":{"name":"3.B","code":"R2M022G0"}})", "Učebňa nebeží."},
      {R"({"info":{"name":"2.A","name":"2.B","code":"R2M022G0"},"info":{"name":"3.B","code":"R2M022G0"}})",
       "Učebňa nebeží."},
  };
  for (const auto& c : cases) {
    auto answer = call_text("classroom_announce", c.args);
    EXPECT_FALSE(answer.resolved) << c.args;
    EXPECT_EQ(answer.value, c.answer) << c.args;
  }
}

TEST_F(ClassroomCommands, StartRunsAsATaskAndAnswersWithTheRoom) {
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  handle().core().handle_invoke(fw::Invoke{"classroom_start", Json::object(), webview(), handle(),
                                           fw::Responder([answer](bool ok, Json value) {
                                             answer->set_value(Answer{ok, std::move(value)});
                                           })});
  // Asserted, because get() would block without limit on an answer that never comes. Unlike the
  // fixture's wait(), nothing here drains the main thread's work.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto started = future.get();
  ASSERT_TRUE(started.resolved) << started.value.dump();
  EXPECT_EQ(compact(started.value).substr(0, 6), "{\"ip\":");
  // The port has to be one of the twenty from 47800 to 47819.
  EXPECT_GE(started.value["port"].get<int>(), 47800);
  EXPECT_LE(started.value["port"].get<int>(), 47819);
  call("classroom_stop");
}

}  // namespace
}  // namespace lumor::testing

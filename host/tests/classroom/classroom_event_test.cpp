/*
 * Pins the exact JSON text of classroom events and the way they reach a sink. Events go through
 * classroom_event_json and compact and are compared as strings, so key order and escaping count
 * too. Emitting passes the same JSON to a callback, whose exception has to come back as an error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "classroom/classroom_event.hpp"

namespace lumor::classroom {
namespace {

TEST(ClassroomEvent, CompactTextWithFixedKeyOrder) {
  struct Case {
    ClassroomEvent event;
    std::string text;
  };
  const Case cases[] = {
      {ClassroomEvent::join("s1"), R"({"kind":"join","id":"s1"})"},
      {ClassroomEvent::leave("s12"), R"({"kind":"leave","id":"s12"})"},
      {ClassroomEvent::message("s2", ""), R"({"kind":"message","id":"s2","data":""})"},
      {ClassroomEvent::message("s2", "say \"hi\" \\ now\n\t"),
       R"({"kind":"message","id":"s2","data":"say \"hi\" \\ now\n\t"})"},
      {ClassroomEvent::message("s3", "Žiak ďateľ 🦊"), R"({"kind":"message","id":"s3","data":"Žiak ďateľ 🦊"})"},
      {ClassroomEvent::message("s3", std::string("\x01\x1f", 2)), R"({"kind":"message","id":"s3","data":"\u0001\u001f"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(classroom_event_json(c.event)), c.text);
}

TEST(ClassroomEvent, EmitsUnderClassroomAndReportsAFailingSink) {
  std::string name;
  Json payload;
  EXPECT_TRUE(emit_classroom_event([&](std::string_view n, Json p) { name = n, payload = std::move(p); },
                                   ClassroomEvent::join("s1"))
                  .ok());
  EXPECT_EQ(name, "classroom");
  EXPECT_EQ(payload, classroom_event_json(ClassroomEvent::join("s1")));

  auto failed = emit_classroom_event([](std::string_view, Json) { throw std::runtime_error("no page"); },
                                     ClassroomEvent::leave("s1"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no page");
}

}  // namespace
}  // namespace lumor::classroom

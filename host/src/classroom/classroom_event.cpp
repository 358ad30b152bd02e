/*
 * Turns one pupil event into JSON and hands it to the sink. Building the payload and calling the
 * sink share one try block, so an exception from either comes back as an fw::Error.
 */
#include "classroom/classroom_event.hpp"

#include <exception>

namespace lumor::classroom {

namespace {
const char* kind_name(ClassroomEvent::Kind kind) {
  switch (kind) {
    case ClassroomEvent::Kind::join: return "join";
    case ClassroomEvent::Kind::message: return "message";
    case ClassroomEvent::Kind::leave: return "leave";
  }
  return "";
}
}  // namespace

Json classroom_event_json(const ClassroomEvent& event) {
  Json json = Json::object();
  json["kind"] = kind_name(event.kind);
  json["id"] = event.id;
  // A message without text still carries "data", as an empty string; join and leave omit the key.
  if (event.kind == ClassroomEvent::Kind::message) json["data"] = event.data.value_or("");
  return json;
}

fw::Status emit_classroom_event(const EventSink& sink, ClassroomEvent event) {
  try {
    sink("classroom", classroom_event_json(event));
    return {};
  } catch (const std::exception& failure) {
    return fw::Error{failure.what()};
  } catch (...) {
    return fw::Error{"classroom event not delivered"};
  }
}

}  // namespace lumor::classroom

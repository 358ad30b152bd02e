#pragma once
// The "classroom" event that tells the teacher's page about one pupil connection.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::classroom {

// Delivers a named event to the application; callable from any thread.
using EventSink = std::function<void(std::string_view event, Json payload)>;

struct ClassroomEvent {
  enum class Kind { join, message, leave };

  static ClassroomEvent join(std::string id) { return {Kind::join, std::move(id), std::nullopt}; }
  static ClassroomEvent message(std::string id, std::string data) {
    return {Kind::message, std::move(id), std::move(data)};
  }
  static ClassroomEvent leave(std::string id) { return {Kind::leave, std::move(id), std::nullopt}; }

  Kind kind;
  std::string id;
  std::optional<std::string> data;  // only for message
};

// {"kind", "id"[, "data"]} in this key order.
Json classroom_event_json(const ClassroomEvent& event);

// Emits under the name "classroom"; a sink that throws is reported, never propagated.
fw::Status emit_classroom_event(const EventSink& sink, ClassroomEvent event);

}  // namespace lumor::classroom

/*
 * Turns a launch's arguments and working folder into compact JSON and back, keeping on reading
 * just the parts that have the expected type.
 */
#include "framework/plugins/handover.hpp"

#include "framework/json.hpp"

namespace lumor::fw {

std::string handover_text(const Handover& handover) { return compact(Json{{"args", handover.args}, {"cwd", handover.cwd}}); }

Handover read_handover(std::string_view text) {
  Handover handover;
  // Without exceptions a parse failure gives a discarded value, which is no object, so broken text
  // yields an empty handover.
  const auto message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return handover;
  if (message.contains("args") && message["args"].is_array())
    for (const auto& a : message["args"]) if (a.is_string()) handover.args.push_back(a.get<std::string>());
  if (message.contains("cwd") && message["cwd"].is_string()) handover.cwd = message["cwd"].get<std::string>();
  return handover;
}

}  // namespace lumor::fw

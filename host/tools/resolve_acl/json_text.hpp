#pragma once
// The text of a capability or manifest file read as JSON, refused when it cannot become the table.
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace lumor::resolve_acl {

// Far deeper than any manifest nests; the readers' copies and checks recurse once per level.
inline constexpr int MAX_JSON_DEPTH = 64;

fw::Result<Json> read_json_text(std::string_view text);

}  // namespace lumor::resolve_acl

#pragma once
// The file name a save dialog suggests, made from the page's proposal.
#include <string>
#include <string_view>

namespace lumor {

// Keeps ASCII letters, digits, "-", "." and "_" of `name`, at most 80 of them; anything else
// is dropped. An empty result, or one that begins with ".", gives `fallback`.
std::string filter_file_name(std::string_view name, std::string_view fallback);

}  // namespace lumor

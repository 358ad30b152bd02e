#pragma once
#include <string>
#include <string_view>

namespace lumor::fw {

// The page's host bridge: window.__LUMOR_HOST__ with invoke and listen, over `transport`.
std::string bridge_script(std::string_view transport);

}  // namespace lumor::fw

#pragma once
#include <functional>

#include "framework/result.hpp"

namespace lumor {

// Runs `work` on a new thread with a stack of `bytes` and waits for it to end.
fw::Status run_on_big_stack(std::size_t bytes, const std::function<void()>& work);

}  // namespace lumor

#pragma once
// Process entry: assembles the app on the framework and hands the main thread to its loop.
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "framework/builder.hpp"

namespace lumor {

[[noreturn]] void run();

// The builder with every registration of the app, in order; `run` builds it with the real
// backend and the embedded tree, tests with theirs.
fw::Builder app_builder();

fw::Status setup(const fw::AppHandle& app);
void on_second_instance(const fw::AppHandle& app, std::vector<std::string> args, std::string cwd);

}  // namespace lumor

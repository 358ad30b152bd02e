#pragma once
// Pulls a locked window back when it loses focus, refuses closing it, and turns a close into
// the install of a waiting update.
#include <chrono>
#include <memory>

#include "framework/app.hpp"
#include "framework/window.hpp"

namespace lumor {

void on_window_event(const fw::AppHandle& app, const std::shared_ptr<fw::Window>& window, fw::WindowEvent& event);

// Ends the app with code 0 after `delay` unless the process ended first.
void close_watchdog(fw::AppHandle app, std::chrono::milliseconds delay = std::chrono::seconds(20));

}  // namespace lumor

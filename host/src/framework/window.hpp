#pragma once
// A top-level window as the app and its commands see it; each backend implements it.
#include <functional>
#include <memory>
#include <string>

#include "framework/result.hpp"

namespace lumor::fw {

struct Size {
  double width = 0, height = 0;
};
struct Position {
  double x = 0, y = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Status set_minimizable(bool on) = 0;
  virtual Status set_closable(bool on) = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status toggle_maximize() = 0;

  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<bool> is_always_on_top() const = 0;
  virtual Result<bool> is_focused() const = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_decorated() const = 0;
  virtual std::string title() const = 0;
  virtual Result<Size> inner_size() const = 0;
  virtual Result<Size> outer_size() const = 0;
  virtual Result<Position> inner_position() const = 0;
  virtual Result<Position> outer_position() const = 0;
  virtual double scale_factor() const = 0;
};

// Handed to the window-event handler for a close request; the close goes ahead unless prevented.
class CloseRequest {
 public:
  void prevent_close() { prevented_ = true; }
  bool prevented() const { return prevented_; }

 private:
  bool prevented_ = false;
};

struct WindowEvent {
  enum class Kind { focused, close_requested, resized, moved, destroyed };
  Kind kind;
  bool focused = false;              // for Kind::focused
  CloseRequest* close = nullptr;     // for Kind::close_requested
};

}  // namespace lumor::fw

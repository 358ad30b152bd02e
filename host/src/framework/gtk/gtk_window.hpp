#pragma once
// A Window over a GtkWindow holding one web view.
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "framework/config.hpp"
#include "framework/window.hpp"

namespace lumor::fw {
class AppCore;
struct Icon;
}  // namespace lumor::fw

namespace lumor::fw::gtk {

class GtkHostWindow : public Window, public std::enable_shared_from_this<GtkHostWindow> {
 public:
  // `destroyed` runs once on the main thread after the window's destroyed event was delivered.
  static std::shared_ptr<GtkHostWindow> create(AppCore& core, const WindowConfig& config, const Icon* icon,
                                               std::function<void()> destroyed);

  // Puts `content` in the window in place of what it held.
  void set_content(GtkWidget* content);
  // Shows the window as the configuration asks.
  void show();
  // The GtkWindow, or nothing once it is destroyed.
  GtkWindow* gtk_window() const { return window_; }

  const std::string& label() const override { return config_.label; }
  Status set_always_on_top(bool on) override;
  Status set_fullscreen(bool on) override;
  Status set_minimizable(bool on) override;
  Status set_closable(bool on) override;
  Status unminimize() override;
  Status set_focus() override;
  Status toggle_maximize() override;

  Result<bool> is_fullscreen() const override;
  Result<bool> is_minimized() const override;
  Result<bool> is_maximized() const override;
  Result<bool> is_always_on_top() const override;
  Result<bool> is_focused() const override;
  Result<bool> is_visible() const override;
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override { return closable_; }
  bool is_resizable() const override;
  bool is_maximizable() const override { return config_.maximizable; }
  bool is_decorated() const override;
  std::string title() const override;
  Result<Size> inner_size() const override;
  Result<Size> outer_size() const override;
  Result<Position> inner_position() const override;
  Result<Position> outer_position() const override;
  double scale_factor() const override;

 private:
  GtkHostWindow(AppCore& core, const WindowConfig& config, std::function<void()> destroyed);
  void build(const Icon* icon);
  // The window-manager functions (minimise, maximise, close) the flags allow.
  void apply_window_functions();
  GdkWindowState state() const;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data);
  static void on_realize(GtkWidget*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  void deliver(WindowEvent& event);
  void focus_changed(bool focused);

  AppCore& core_;
  WindowConfig config_;
  std::function<void()> destroyed_;
  GtkWindow* window_ = nullptr;
  bool always_on_top_ = false;
  bool minimizable_ = true;
  bool closable_ = true;
  bool focused_ = false;
  GdkRectangle last_geometry_{};
};

}  // namespace lumor::fw::gtk

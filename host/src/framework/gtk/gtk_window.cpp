/*
 * Builds a GTK toplevel from a window configuration, turns window calls into GTK requests and
 * reports GTK signals to the core as window events. Signals arrive in static handlers, which look
 * up their object from a weak reference and pass an event through deliver(). The shared state is
 * window_, a pointer borrowed from GTK: build() sets it and on_destroy() clears it, after which
 * Status and Result calls answer `gone`. State changes such as fullscreen are requests to the
 * window manager, so a query made right afterwards may still see the old state.
 */
#include "framework/gtk/gtk_window.hpp"

#include <cstdio>

#include "framework/app_core.hpp"
#include "framework/gtk/signals.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#undef Status  // Xlib's macro would hide our Status type
#endif

namespace lumor::fw::gtk {
namespace {

const Error gone{"the window has been destroyed"};

// A provider added to one widget's style context styles that widget alone, not its children. CSS
// takes the colour channels as 0 to 255 but alpha as 0 to 1, hence the division: 255 becomes 1.
void paint_background(GtkWindow* window, const Rgba& color) {
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", color.r, color.g, color.b,
                color.a / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference, so the provider lives on with the window.
  g_object_unref(provider);
}

void set_icon(GtkWindow* window, const Icon& icon) {
  // The pixbuf reads height rows of width * 4 bytes, so a buffer of another size is refused before
  // GDK sees it: a 32x32 icon must hold exactly 4096 bytes. The product is computed in size_t so
  // that large dimensions do not wrap in a narrower type.
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
  // g_bytes_new copies the pixels, so the caller's icon need not outlive this call.
  GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
  g_bytes_unref(pixels);
}

// The window manager honours a focus request only with a recent user time; under X11 the server's
// own time counts as recent.
guint32 focus_time(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && GDK_IS_X11_WINDOW(gdk)) return gdk_x11_get_server_time(gdk);
#endif
  return GDK_CURRENT_TIME;
}

}  // namespace

GtkHostWindow::GtkHostWindow(AppCore& core, const WindowConfig& config, std::function<void()> destroyed)
    : core_(core), config_(config), destroyed_(std::move(destroyed)) {
  // These three flags start from the configuration but change at run time, while config_ keeps the
  // values the window was created with.
  always_on_top_ = config.always_on_top;
  minimizable_ = config.minimizable;
  closable_ = config.closable;
}

std::shared_ptr<GtkHostWindow> GtkHostWindow::create(AppCore& core, const WindowConfig& config, const Icon* icon,
                                                     std::function<void()> destroyed) {
  // Construction and build() are separate steps because weak_from_this(), which build() hands to
  // the signal handlers, yields nothing until a shared_ptr owns the object.
  std::shared_ptr<GtkHostWindow> window(new GtkHostWindow(core, config, std::move(destroyed)));
  window->build(icon);
  return window;
}

void GtkHostWindow::build(const Icon* icon) {
  // GTK owns a toplevel until it is destroyed, so window_ holds no reference of its own and must
  // not be used after the destroy signal.
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config_.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(config_.width), static_cast<int>(config_.height));
  GdkGeometry limits{};
  int hints = 0;
  // One bound given alone still needs a value for the other side: 0 leaves a minimum open, and
  // G_MAXSHORT does so for a maximum. A max_width of 800 alone gives a limit of 800 x 32767.
  if (config_.min_width || config_.min_height) {
    limits.min_width = static_cast<int>(config_.min_width.value_or(0));
    limits.min_height = static_cast<int>(config_.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config_.max_width || config_.max_height) {
    limits.max_width = static_cast<int>(config_.max_width.value_or(G_MAXSHORT));
    limits.max_height = static_cast<int>(config_.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window_, nullptr, &limits, GdkWindowHints(hints));
  if (config_.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  // A position counts only when both coordinates are given; x without y is ignored.
  if (config_.x && config_.y) gtk_window_move(window_, static_cast<int>(*config_.x), static_cast<int>(*config_.y));
  gtk_window_set_resizable(window_, config_.resizable);
  gtk_window_set_decorated(window_, config_.decorations);
  gtk_window_set_deletable(window_, closable_);
  gtk_window_set_keep_above(window_, always_on_top_);
  gtk_window_set_skip_taskbar_hint(window_, config_.skip_taskbar);
  gtk_window_set_accept_focus(window_, config_.focusable);
  if (config_.background_color) paint_background(window_, *config_.background_color);
  if (icon) set_icon(window_, *icon);
  if (config_.maximized) gtk_window_maximize(window_);
  if (config_.fullscreen) gtk_window_fullscreen(window_);

  // The handlers are connected last, so nothing the setup above triggers is reported as an event.
  // They hold a weak reference, so the GTK widget does not keep this object alive.
  auto self = weak_from_this();
  connect_weak(window_, "delete-event", G_CALLBACK(on_delete), self);
  connect_weak(window_, "focus-in-event", G_CALLBACK(on_focus_in), self);
  connect_weak(window_, "focus-out-event", G_CALLBACK(on_focus_out), self);
  connect_weak(window_, "configure-event", G_CALLBACK(on_configure), self);
  connect_weak(window_, "realize", G_CALLBACK(on_realize), self, true);
  connect_weak(window_, "destroy", G_CALLBACK(on_destroy), self);
}

void GtkHostWindow::set_content(GtkWidget* content) {
  if (!window_) return;
  // A GtkBin holds a single child, so the old one must leave before the new one is added. Removal
  // drops the container's reference, which ends the old widget unless someone else holds one.
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(window_))) gtk_container_remove(GTK_CONTAINER(window_), old);
  gtk_container_add(GTK_CONTAINER(window_), content);
  gtk_widget_show(content);
}

void GtkHostWindow::show() {
  // A window configured as not visible stays hidden here, however often this is called.
  if (!window_ || !config_.visible) return;
  gtk_widget_show_all(GTK_WIDGET(window_));
  if (config_.focus) gtk_window_present_with_time(window_, focus_time(window_));
}

void GtkHostWindow::apply_window_functions() {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  // There is no GdkWindow before the widget is realized. The flags are kept meanwhile, and
  // on_realize() calls this again to apply them.
  if (!gdk) return;
  if (minimizable_ && config_.maximizable && closable_) {
    gdk_window_set_functions(gdk, GDK_FUNC_ALL);
    return;
  }
  // The functions granted, listed one by one: some window managers (Openbox) ignore the
  // "all but these" form.
  int functions = GDK_FUNC_MOVE;
  // With minimizable_ off and the other flags on, a resizable window ends up with move, resize,
  // maximize and close.
  if (gtk_window_get_resizable(window_)) functions |= GDK_FUNC_RESIZE;
  if (minimizable_) functions |= GDK_FUNC_MINIMIZE;
  if (config_.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (closable_) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdk, GdkWMFunction(functions));
}

GdkWindowState GtkHostWindow::state() const {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  // Without a GdkWindow no state bit is set, so a window not yet realized reads as neither
  // fullscreen nor minimized.
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

Status GtkHostWindow::set_always_on_top(bool on) {
  if (!window_) return gone;
  gtk_window_set_keep_above(window_, on);
  // Remembered because GTK 3 has no getter for keep-above; is_always_on_top() thus reports the
  // last request, not what the window manager made of it.
  always_on_top_ = on;
  return {};
}

Status GtkHostWindow::set_fullscreen(bool on) {
  if (!window_) return gone;
  if (on) gtk_window_fullscreen(window_);
  else gtk_window_unfullscreen(window_);
  return {};
}

Status GtkHostWindow::set_minimizable(bool on) {
  if (!window_) return gone;
  // Set before the call below, which reads the flag to build the function list.
  minimizable_ = on;
  apply_window_functions();
  return {};
}

Status GtkHostWindow::set_closable(bool on) {
  if (!window_) return gone;
  // on_delete() reads this flag as well, so it also decides whether a close request is refused.
  closable_ = on;
  // GTK rewrites the window functions from its own deletable flag, so ours go on top of it.
  gtk_window_set_deletable(window_, on);
  apply_window_functions();
  return {};
}

Status GtkHostWindow::unminimize() {
  if (!window_) return gone;
  gtk_window_deiconify(window_);
  return {};
}

Status GtkHostWindow::set_focus() {
  if (!window_) return gone;
  // Unlike show(), this ignores the configured visibility and focus: presenting a hidden window
  // also shows it.
  gtk_window_present_with_time(window_, focus_time(window_));
  return {};
}

Status GtkHostWindow::toggle_maximize() {
  if (!window_) return gone;
  if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
  else gtk_window_maximize(window_);
  return {};
}

Result<bool> GtkHostWindow::is_fullscreen() const {
  if (!window_) return gone;
  return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
Result<bool> GtkHostWindow::is_minimized() const {
  if (!window_) return gone;
  return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
Result<bool> GtkHostWindow::is_maximized() const {
  if (!window_) return gone;
  return gtk_window_is_maximized(window_) != FALSE;
}
Result<bool> GtkHostWindow::is_always_on_top() const {
  if (!window_) return gone;
  return always_on_top_;
}
Result<bool> GtkHostWindow::is_focused() const {
  if (!window_) return gone;
  // Asks GTK directly; focused_ serves only to drop repeated focus events.
  return gtk_window_is_active(window_) != FALSE;
}
Result<bool> GtkHostWindow::is_visible() const {
  if (!window_) return gone;
  return gtk_widget_is_visible(GTK_WIDGET(window_)) != FALSE;
}
bool GtkHostWindow::is_resizable() const { return window_ ? gtk_window_get_resizable(window_) : config_.resizable; }
bool GtkHostWindow::is_decorated() const { return window_ ? gtk_window_get_decorated(window_) : config_.decorations; }
std::string GtkHostWindow::title() const {
  const char* text = window_ ? gtk_window_get_title(window_) : nullptr;
  // After destruction this is the title from the configuration, even if the GTK title was changed
  // later.
  return text ? text : config_.title;
}

double GtkHostWindow::scale_factor() const {
  return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1.0;
}

// Sizes and positions are in physical pixels, as the scale factor beside them implies.
Result<Size> GtkHostWindow::inner_size() const {
  if (!window_) return gone;
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  double scale = scale_factor();
  // GTK counts in logical pixels: 800x600 at scale 2 is reported as 1600x1200.
  return Size{width * scale, height * scale};
}

Result<Size> GtkHostWindow::outer_size() const {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  // With no GdkWindow there is no frame to measure, so the inner size stands in; for a destroyed
  // window that call returns `gone`.
  if (!gdk) return inner_size();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  double scale = scale_factor();
  return Size{frame.width * scale, frame.height * scale};
}

Result<Position> GtkHostWindow::inner_position() const {
  if (!window_) return gone;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return Error{"the window is not shown"};
  int x = 0, y = 0;
  // The origin is the content's corner on the screen, while outer_position() takes the corner of
  // the window manager's frame. With a 30 pixel title bar and the frame at (100, 50), the origin
  // is (100, 80), or (200, 160) at scale 2.
  gdk_window_get_origin(gdk, &x, &y);
  double scale = scale_factor();
  return Position{x * scale, y * scale};
}

Result<Position> GtkHostWindow::outer_position() const {
  if (!window_) return gone;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return Error{"the window is not shown"};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  double scale = scale_factor();
  return Position{frame.x * scale, frame.y * scale};
}

void GtkHostWindow::deliver(WindowEvent& event) { core_.handle_window_event(shared_from_this(), event); }

void GtkHostWindow::focus_changed(bool focused) {
  // focused_ starts false, so a focus-out before the first focus-in is dropped, as is a repeated
  // signal.
  if (focused == focused_) return;
  focused_ = focused;
  WindowEvent event{WindowEvent::Kind::focused};
  event.focused = focused;
  deliver(event);
}

gboolean GtkHostWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto self = signal_target<GtkHostWindow>(data);
  if (!self) return FALSE;
  // The request lives on this stack frame and the event only points to it, so the core's handlers
  // must decide before deliver() returns.
  CloseRequest request;
  WindowEvent event{WindowEvent::Kind::close_requested};
  event.close = &request;
  self->deliver(event);
  // A window that may not be closed refuses here too: the missing close button is only a hint.
  return request.prevented() || !self->closable_;
}

gboolean GtkHostWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto self = signal_target<GtkHostWindow>(data)) self->focus_changed(true);
  // FALSE lets GTK's own focus handling run as well.
  return FALSE;
}

gboolean GtkHostWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto self = signal_target<GtkHostWindow>(data)) self->focus_changed(false);
  return FALSE;
}

gboolean GtkHostWindow::on_configure(GtkWidget*, GdkEventConfigure* configure, gpointer data) {
  auto self = signal_target<GtkHostWindow>(data);
  if (!self) return FALSE;
  GdkRectangle now{configure->x, configure->y, configure->width, configure->height};
  GdkRectangle before = self->last_geometry_;
  // Stored before the events go out, so a configure signal arriving while a handler runs is
  // compared with the new geometry. The first signal is compared with an all-zero rectangle.
  self->last_geometry_ = now;
  // Size and position are judged separately: going from (0, 0) 800x600 to (10, 0) 800x600 sends
  // only the moved event, while a change to both sends resized first.
  if (now.width != before.width || now.height != before.height) {
    WindowEvent event{WindowEvent::Kind::resized};
    self->deliver(event);
  }
  if (now.x != before.x || now.y != before.y) {
    WindowEvent event{WindowEvent::Kind::moved};
    self->deliver(event);
  }
  return FALSE;
}

void GtkHostWindow::on_realize(GtkWidget*, gpointer data) {
  if (auto self = signal_target<GtkHostWindow>(data)) self->apply_window_functions();
}

void GtkHostWindow::on_destroy(GtkWidget*, gpointer data) {
  auto self = signal_target<GtkHostWindow>(data);
  // GTK may emit destroy more than once for a widget; the cleared window_ makes a repeat do
  // nothing.
  if (!self || !self->window_) return;
  WindowEvent event{WindowEvent::Kind::destroyed};
  self->deliver(event);
  // Cleared only after the destroyed event, so its handlers still see a window. The core then
  // forgets the label, and destroyed_ runs last, when the window is already off the core's books.
  self->window_ = nullptr;
  self->core_.remove_window(self->config_.label);
  if (self->destroyed_) self->destroyed_();
}

}  // namespace lumor::fw::gtk

#pragma once
// The desktop around the probe: pixels on screen, dialogs, the window manager, a loopback listener.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace probe {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The pixel on screen at the centre of the window's client area.
std::optional<Rgb> centre_pixel(GtkWindow* window);
std::string describe(Rgb colour);

// A shown message dialog whose text is `text`, or nothing.
GtkDialog* find_message_dialog(const std::string& text);

// The shown print dialog, or nothing.
GtkPrintUnixDialog* find_print_dialog();
// Picks GTK's "Print to File" printer with a PDF at `path`; the printer shows up in the dialog a little later.
void choose_print_to_file(GtkPrintUnixDialog* dialog, const std::string& path);
// What pdfinfo says of the file, once it reads it as a whole PDF.
std::optional<std::string> pdf_info(const std::string& path);
// The value of one "Name: value" line of pdfinfo's answer, or empty.
std::string pdf_field(const std::string& info, const std::string& name);

// The window manager's _NET_WM_STATE of the window.
bool net_wm_state_has(GtkWindow* window, const char* state);
// The functions of the window's _MOTIF_WM_HINTS (bit 1: all but the others), when it has them.
std::optional<unsigned long> motif_functions(GtkWindow* window);

// A TCP listener on 127.0.0.1 served by the main loop, on `port` or any free one; returns its port
// (0 on failure).
int listen_on_loopback(std::function<void()> on_connection, int port = 0);

}  // namespace probe

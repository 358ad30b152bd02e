#include "framework/gtk/page_printing.hpp"

#include <gtk/gtk.h>
#ifdef LUMOR_ALLOW_AUTOMATION
#include <glib-unix.h>

#include <csignal>
#endif

namespace lumor::fw::gtk {
namespace {

// WebKitGTK lays pages out on the dialog's paper and ignores the page's CSS page size. What the app
// prints is made for A4 turned on its side, so the dialog starts from that; the user may change it.
void start_from_a4_landscape(WebKitPrintOperation* operation) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
  webkit_print_operation_set_page_setup(operation, setup);
  gtk_paper_size_free(a4);
  g_object_unref(setup);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  start_from_a4_landscape(operation);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  // A print that goes ahead runs after the dialog has closed: the operation must outlive the signal.
  if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT)
    g_signal_connect(g_object_ref(operation), "finished", G_CALLBACK(g_object_unref), nullptr);
  return TRUE;
}

#ifdef LUMOR_ALLOW_AUTOMATION
// Test builds: WebKit ignores window.print() in a page that WebDriver drives, so SIGUSR2 prints the
// newest page as its print button would, without the dialog, to the PDF file LUMOR_TEST_PRINT_TO.
GWeakRef newest_view;

gboolean print_newest_to_test_file(gpointer) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&newest_view));
  const char* path = g_getenv("LUMOR_TEST_PRINT_TO");
  gchar* uri = path ? g_filename_to_uri(path, nullptr, nullptr) : nullptr;
  if (view && uri) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    start_from_a4_landscape(operation);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
    webkit_print_operation_print(operation);
  }
  g_free(uri);
  if (view) g_object_unref(view);
  return G_SOURCE_CONTINUE;
}
#endif

}  // namespace

void handle_page_printing(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
#ifdef LUMOR_ALLOW_AUTOMATION
  static const guint watch = g_unix_signal_add(SIGUSR2, print_newest_to_test_file, nullptr);
  (void)watch;
  g_weak_ref_set(&newest_view, view);
#endif
}

}  // namespace lumor::fw::gtk

#include "framework/gtk/page_printing.hpp"

#include <gtk/gtk.h>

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

}  // namespace

void handle_page_printing(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
}

}  // namespace lumor::fw::gtk

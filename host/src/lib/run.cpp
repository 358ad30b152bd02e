/*
 * Joins a context built on a separate 8 MiB stack (8u << 20 is 8388608 bytes) with the GTK backend
 * into an app and runs it; a failed step goes to fatal_error.
 */
#include <string>

#include "framework/gtk/gtk_backend.hpp"
#include "lib/app.hpp"
#include "lib/app_context.hpp"
#include "lib/big_stack.hpp"
#include "lumor_web_tree.hpp"
#include "lib/fatal.hpp"

namespace lumor {

void run() {
  auto builder = app_builder();
  fw::Context context;
  auto started = run_on_big_stack(8u << 20, [&] { context = build_context(embedded_web_tree()); });
  if (!started) fatal_error("unable to create thread with 8MiB stack: " + started.error());
  auto app = builder.build(std::move(context), fw::gtk::make_backend());
  if (!app) fatal_error("chyba pri spustení Lumora: " + app.error());
  app.value().run();
}

}  // namespace lumor

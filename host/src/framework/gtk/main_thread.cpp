#include "framework/gtk/main_thread.hpp"

#include <glib.h>

#include <thread>

namespace lumor::fw::gtk {
namespace {

std::thread::id main_thread_id;

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void remember_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void run_on_main(std::function<void()> work) {
  // An idle source on the default context, not g_main_context_invoke: that one would run the work
  // at once when called on the main thread, inside whatever the caller is in the middle of.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), destroy_work);
}

}  // namespace lumor::fw::gtk

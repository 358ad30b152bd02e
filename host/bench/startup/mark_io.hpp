#pragma once
// What both measured programs share with the bench: marks on standard output, and the end of
// standard input as the sign to close.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace lumor::bench {

// "LUMOR_MARK <name> <CLOCK_MONOTONIC ns>", in one write, so that the web processes' console lines
// on the same pipe cannot split it.
inline void print_mark(const char* name) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[96];
  int n = std::snprintf(line, sizeof line, "LUMOR_MARK %s %lld\n", name,
                        static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
  (void)!write(STDOUT_FILENO, line, static_cast<std::size_t>(n));
}

// Calls `close` on the main loop once standard input reaches its end.
inline void when_stdin_closes(void (*close)(gpointer), gpointer data) {
  struct Watch {
    void (*close)(gpointer);
    gpointer data;
  };
  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch_full(
      input, G_PRIORITY_DEFAULT, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](GIOChannel*, GIOCondition, gpointer watch) -> gboolean {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
        auto* w = static_cast<Watch*>(watch);
        w->close(w->data);
        return G_SOURCE_REMOVE;
      },
      new Watch{close, data}, [](gpointer watch) { delete static_cast<Watch*>(watch); });
  g_io_channel_unref(input);
}

}  // namespace lumor::bench

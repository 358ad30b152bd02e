/*
 * Sets up the start-up marks, then runs the real app.
 */
#include "lib/app.hpp"
#include "start_marks.hpp"

int main() {
  lumor::bench::watch_start_marks();
  lumor::run();
}

/*
 * Hands control to lumor::run; the exit code is 0 if it returns.
 */
#include "lib/app.hpp"

int main() { lumor::run(); }

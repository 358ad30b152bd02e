#!/usr/bin/env bash
# Builds the web app and the host into build/ (BUILD_DIR overrides, LUMOR_JOBS sets the parallel
# jobs); extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j"${LUMOR_JOBS:-$(nproc)}"

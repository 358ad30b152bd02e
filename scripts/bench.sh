#!/usr/bin/env bash
# Builds a test build and runs every benchmark; each prints its figures and its ratio to a baseline.
# The window benchmarks run under Xvfb with Openbox; nothing leaves loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
scripts/install-deps.sh
BUILD_DIR=$build_dir scripts/build.sh -DLUMOR_TEST_BUILD=ON >/dev/null
bench=$build_dir/host/bench
under_xvfb=host/tests/gtk/run-under-xvfb.sh

"$bench/assets/lumor_assets_bench"
"$bench/classroom/classroom_bench"
"$bench/discovery/discovery_bench"
$under_xvfb "$bench/startup/startup_bench" "$bench/startup/startup_host" "$bench/startup/startup_minimal_window"
$under_xvfb "$bench/invoke/invoke_bench" "$bench/invoke/invoke_host" "$bench/invoke/invoke_echo_window" \
  host/bench/invoke/page/invoke_loop.js
(cd web && npx vitest run --config bench/vitest.config.ts)

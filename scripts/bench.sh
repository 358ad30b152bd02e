#!/usr/bin/env bash
# Builds a test build and runs every benchmark; each measures ours against a baseline in the same
# run, and the figures end as one table. The window benchmarks run under Xvfb with Openbox;
# nothing leaves loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
scripts/install-deps.sh
BUILD_DIR=$build_dir scripts/build.sh -DLUMOR_TEST_BUILD=ON >/dev/null
bench=$build_dir/host/bench
under_xvfb=host/tests/gtk/run-under-xvfb.sh
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT

# Every benchmark prints its rows as "BENCH<tab>figure<tab>ours<tab>baseline<tab>ratio<tab>target<tab>met".
run() { "$@" | tee -a "$figures"; }

run "$bench/assets/lumor_assets_bench"
run "$bench/classroom/classroom_bench"
run "$bench/discovery/discovery_bench"
run "$bench/page_message/page_message_bench"
run $under_xvfb "$bench/startup/startup_bench" "$bench/startup/startup_host" "$bench/startup/startup_minimal_window"
run $under_xvfb "$bench/serving/serving_bench" "$bench/serving/serving_host" "$bench/serving/serving_minimal_window" \
  "$bench/serving/tree"
run $under_xvfb "$bench/invoke/invoke_bench" "$bench/invoke/invoke_host" "$bench/invoke/invoke_echo_window" \
  host/bench/invoke/page/invoke_loop.js
run bash -c 'cd web && npx vitest run --config bench/vitest.config.ts'

echo
{
  printf 'figure\tours (p10–p90)\tbaseline (p10–p90)\tratio (p10–p90)\ttarget\tmet\n'
  sed -n 's/^.*BENCH\t//p' "$figures"
} | column -t -s $'\t'
missed=$(grep -c 'NOT met$' "$figures" || true)
echo "targets missed: $missed"

#!/usr/bin/env bash
# Builds the readers' fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers)
# and runs them all at once, each on its seed corpus for SECONDS seconds (default 600).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Ends with "N passed, N failed", one entry per target. A crash leaves its input in
# <build>/fuzz/crashes/; once mended, it joins host/fuzz/corpus/<target>/ so every run replays it.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true
out=$root/${BUILD_DIR:-build}/fuzz
targets=("$@")
((${#targets[@]})) || targets=(page_message page_args announce_info datagram asset_lookup acl_manifest)

mkdir -p "$out/crashes" "$out/logs"
if ! { cmake -S host/fuzz -B "$out/build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None &&
       cmake --build "$out/build" -j6; } >"$out/logs/build.log" 2>&1; then
  tail -n 40 "$out/logs/build.log"
  echo "0 passed, ${#targets[@]} failed"
  exit 1
fi

for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target"
  # New finds go to the first folder; the seeds in the repository are only read.
  "$out/build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict=host/fuzz/json.dict -artifact_prefix="$out/crashes/$target-" -print_final_stats=1 \
    "$out/corpus/$target" "host/fuzz/corpus/$target" >"$out/logs/$target.log" 2>&1 &
  pids+=("$!")
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$out/logs/$target.log
  wait "${pids[$i]}"
  code=$?
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')
  if [ "$code" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $target: passed, ${runs:-0} inputs in ${seconds} s"
  else
    failed=$((failed + 1))
    echo "fuzz $target: FAILED after ${runs:-?} inputs; input kept in $out/crashes/"
    grep -E 'ERROR|property broken|SUMMARY' "$log" | head -n 5
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

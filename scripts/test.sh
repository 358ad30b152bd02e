#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every suite; ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${BUILD_DIR:-build}
logs=$root/$build_dir/test-logs
scripts/install-deps.sh || { echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$logs"

passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); echo "== $3: $1 passed, $2 failed"; }

# ctest prints "NN% tests passed, F tests failed out of T"; skipped tests count in T but did not pass.
ctest_counts() {
  local line total bad skipped
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then echo "0 1"; return; fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  skipped=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$1")
  echo "$((total - bad - skipped)) $bad"
}

# vitest's JSON report holds the totals.
vitest_counts() {
  if [ ! -s "$1" ]; then echo "0 1"; return; fi
  node -e 'const r=require(process.argv[1]); console.log(r.numPassedTests, r.numFailedTests + (r.numFailedTestSuites||0) + (r.numTotalTests===0?1:0))' "$1"
}

# Native build with automation allowed, as the desktop end-to-end tests need it.
if BUILD_DIR=$build_dir scripts/build.sh -DLUMOR_TEST_BUILD=ON >"$logs/build.log" 2>&1; then
  (cd "$build_dir" && ctest --output-on-failure -j"${LUMOR_JOBS:-$(nproc)}" --timeout 300) >"$logs/ctest.log" 2>&1
  tail -n 40 "$logs/ctest.log"
  read -r p f < <(ctest_counts "$logs/ctest.log")
  count "$p" "$f" "host (ctest)"
else
  tail -n 60 "$logs/build.log"
  count 0 1 "host build"
fi

(cd web && npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json") >"$logs/vitest.log" 2>&1
tail -n 15 "$logs/vitest.log"
read -r p f < <(vitest_counts "$logs/vitest.json")
count "$p" "$f" "web (vitest)"

(cd web && npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=json --outputFile="$logs/e2e.json") >"$logs/e2e.log" 2>&1
tail -n 15 "$logs/e2e.log"
read -r p f < <(vitest_counts "$logs/e2e.json")
count "$p" "$f" "web end-to-end"

# The readers' fuzz targets, 25 s each at once with the sanitizers; each target is one entry.
BUILD_DIR=$build_dir scripts/fuzz.sh 25 >"$logs/fuzz.log" 2>&1
tail -n 8 "$logs/fuzz.log"
read -r p f < <(tail -n 1 "$logs/fuzz.log" | sed -nE 's/^([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' | grep . || echo "0 1")
count "$p" "$f" "readers (fuzz)"

if [ -x scripts/windows-tests.sh ]; then
  scripts/windows-tests.sh >"$logs/windows.log" 2>&1
  tail -n 30 "$logs/windows.log"
  read -r p f < <(ctest_counts "$logs/windows.log")
  count "$p" "$f" "windows (wine)"
fi

# CI shows the start and the end of this output: what a failing host test printed goes last.
if [ -s "$logs/ctest.log" ]; then
  awk '/Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)/ { shown = 1; lines = 0; print; next }
       /^ *Start +[0-9]+: |^ *[0-9]+\/[0-9]+ Test +#/ { shown = 0 }
       shown && !/^PASS / && lines++ < 60' "$logs/ctest.log"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/bin/sh
# Cross-builds the host for Windows with mingw-w64 (everything but the web view window) and runs
# its tests under wine. Ends with ctest's summary; a test program that cannot be listed is one
# failed test that prints why (cmake/gtest-listing.cmake.in).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMOR_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${LUMOR_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$build/wine-prefix"

fail() {
  echo "windows-tests: $1" >&2
  exit 1
}

mkdir -p "$build"
"$root/scripts/fetch-brotli-source.sh" "$build/brotli-source" || fail "cannot fetch the brotli sources"
# One boot before anything runs under wine: test listing and the tests in parallel.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i && wineserver -w
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMOR_BUILD_WEB=OFF -DLUMOR_BUILD_BENCH=OFF \
  -DLUMOR_BROTLI_SOURCE_DIR="$build/brotli-source" >"$build/configure.log" 2>&1 ||
  { tail -n 40 "$build/configure.log"; fail "configuring the Windows build failed"; }
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 ||
  { grep -E 'error|Error' "$build/build.log" | head -n 40; fail "the Windows build failed (see $build/build.log)"; }

# In a network namespace of its own, so that the room's fixed ports are never another program's.
# One wine server there for the whole run, so that no program starts while an idle server quits,
# and its background programs started first, on no pipe: started by the first test program they
# would hold its output open, and ctest would wait for them to the end of the time-out.
export build jobs
unshare --net sh -c '
  ip link set lo up || exit 1
  wineserver -p
  wineboot </dev/null >/dev/null 2>&1
  status=0
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 || status=$?
  wineserver -k
  exit $status'


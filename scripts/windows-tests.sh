#!/bin/sh
# Cross-builds the Windows parts of the host with mingw-w64 and runs their tests under wine.
# The platform layer must build; every other module is built and tested when it compiles.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMOR_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${LUMOR_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="$build/wine-prefix"

# One boot before anything runs under wine: test listing and the tests in parallel.
mkdir -p "$build"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i && wineserver -w
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMOR_BUILD_WEB=OFF -DLUMOR_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" \
  --target lumor_platform platform_tests platform_keyboard_tests platform_network_tests
if ! cmake --build "$build" -j "$jobs" -- -k >"$build/other-modules.log" 2>&1; then
  echo "windows-tests: some modules do not build for Windows; their tests are left out" \
       "(see $build/other-modules.log):"
  sed -n 's/.*\(host\/src\/[a-z_]*\)\/.*error.*/  \1/p; s/.*\(host\/tests\/[a-z_]*\)\/.*error.*/  \1/p' \
    "$build/other-modules.log" | sort -u
fi


# Only tests whose programs were built: ctest lists each test's command line.
runnable=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, sys
tests = json.load(sys.stdin)["tests"]
def built(test):
    paths = [a for a in test.get("command", []) if a.lower().endswith(".exe")]
    return bool(paths) and all(os.path.exists(p) for p in paths)
print(",".join(str(n) for n, t in enumerate(tests, 1) if built(t)))')
if [ -z "$runnable" ]; then
  echo "windows-tests: no test programs were built" >&2
  exit 1
fi
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure -I "0,0,0,$runnable" || status=$?
wineserver -w
exit $status

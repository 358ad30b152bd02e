#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and opens the Lumor window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DLUMOR_TEST_BUILD=OFF -DLUMOR_BUILD_TESTS=OFF -DLUMOR_BUILD_BENCH=OFF
exec build/lumor

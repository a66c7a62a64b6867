#!/usr/bin/env bash
# README command 2: set up a fresh machine, build everything and run the whole
# test suite (unit tests, tests through the built VST3, editor tests under Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
QX_BUILD_DIR="$build" bash "$root/scripts/configure.sh" -DQX_BUILD_TESTS=ON
cd "$build"
bash "$root/scripts/with-display.sh" ctest --output-on-failure --parallel "$(nproc)" --timeout 600

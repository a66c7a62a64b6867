#!/usr/bin/env bash
# README command 2: set up a fresh machine, build everything and run the whole
# test suite (unit tests, tests through the built VST3, editor tests under Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
QX_BUILD_DIR="$build" bash "$root/scripts/configure.sh" -DQX_BUILD_TESTS=ON
cd "$build"
status=0
bash "$root/scripts/with-display.sh" ctest --no-tests=error --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?

# The Windows build and its checks under Wine (README command 3, which installs
# the cross compiler and Wine itself); QX_SKIP_WINDOWS=1 leaves it out.
if [ -z "${QX_SKIP_WINDOWS:-}" ]; then
  QX_BUILD_DIR="$build" bash "$root/scripts/windows-test.sh" || status=$?
fi
exit "$status"

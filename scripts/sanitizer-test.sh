#!/usr/bin/env bash
# One sanitizer pass of the test suite (scripts/test.sh runs both):
#   bash scripts/sanitizer-test.sh address,undefined
#       every test group, in build-asan/: the unit tests and the tests through
#       the built bundle (the host and the bundle are built with the checks too)
#   bash scripts/sanitizer-test.sh thread
#       the processor's tests, in build-tsan/
# Any report stops the program that made it and fails its test. The embedded
# assets come from the native tree (build/, or $QX_BUILD_DIR), which must be
# configured; the sanitizer trees build only the test programs and what they
# run. QX_ASAN_BUILD_DIR and QX_TSAN_BUILD_DIR move the trees.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${QX_BUILD_DIR:-$root/build}"
jobs="${QX_JOBS:-$(nproc)}"
suppressions="$root/tests/sanitizers"

case "${1:-}" in
  address,undefined)
    build="${QX_ASAN_BUILD_DIR:-$root/build-asan}"
    groups=""
    # Leak checking is on (LeakSanitizer comes with AddressSanitizer).
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
    ;;
  thread)
    build="${QX_TSAN_BUILD_DIR:-$root/build-tsan}"
    groups='^processor$'
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp:print_suppressions=0"
    ;;
  *)
    echo "usage: $0 address,undefined|thread" >&2
    exit 2
    ;;
esac
[ -f "$native/CMakeCache.txt" ] || { echo "sanitizer-test: configure $native first (scripts/configure.sh)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQX_BUILD_TESTS=ON -DQX_SANITIZE="$1" -DQX_NATIVE_BUILD_DIR="$native" \
  -DQX_TEST_GROUPS="$groups" >/dev/null
cmake --build "$build" --target qx_tests --parallel "$jobs"
cd "$build"
bash "$root/scripts/with-display.sh" \
  ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 1200

#!/usr/bin/env bash
# README command 2: set up a fresh machine, build everything and run the whole
# test suite (unit tests, tests through the built VST3, editor tests under
# Xvfb), then the sanitizer passes and the Windows checks. It ends with one
# line per pass ("test: <pass>: ..."): its test count, failures and time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
logs="$(mktemp -d "${TMPDIR:-/tmp}/qx5t-test.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
summary=()
status=0

# run_pass <name> <command>...: runs one pass and notes its CTest counts.
run_pass() {
  local name="$1" start log pass_status counts
  shift
  start=$(date +%s)
  log="$logs/$(echo "$name" | tr -c 'a-zA-Z0-9\n' '-').log"
  echo "=== test pass: $name ==="
  set +e
  "$@" 2>&1 | tee "$log"
  pass_status=${PIPESTATUS[0]}
  set -e
  counts="$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 tests, \1 failed/p' "$log" | tail -1)"
  [ -n "$counts" ] || counts="no test ran"
  [ "$pass_status" -eq 0 ] || { counts="$counts, FAILED (exit $pass_status)"; status=1; }
  summary+=("test: $name: $counts, $(( $(date +%s) - start )) s")
}

bash "$root/scripts/setup.sh"
QX_BUILD_DIR="$build" bash "$root/scripts/configure.sh" -DQX_BUILD_TESTS=ON
run_pass "native" bash -c 'cd "$1" && bash "$2/scripts/with-display.sh" \
  ctest --no-tests=error --output-on-failure --parallel "$(nproc)" --timeout 600' _ "$build" "$root"

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the processor's tests with ThreadSanitizer (scripts/sanitizer-test.sh);
# QX_SKIP_SANITIZERS=1 leaves both out.
if [ -z "${QX_SKIP_SANITIZERS:-}" ]; then
  for sanitizers in address,undefined thread; do
    run_pass "sanitizer $sanitizers" env QX_BUILD_DIR="$build" bash "$root/scripts/sanitizer-test.sh" "$sanitizers"
  done
fi

# The Windows build and its checks under Wine (README command 3, which installs
# the cross compiler and Wine itself); QX_SKIP_WINDOWS=1 leaves it out.
if [ -z "${QX_SKIP_WINDOWS:-}" ]; then
  run_pass "windows (Wine)" env QX_BUILD_DIR="$build" bash "$root/scripts/windows-test.sh"
fi

echo
for line in "${summary[@]}"; do echo "$line"; done
exit "$status"

#!/usr/bin/env bash
# Runs a command inside a private Xvfb display with a window manager (JUCE's
# windows need the window-manager atoms that only a running manager creates).
# It fails, without running the command, when the X server or the window
# manager does not come up. QX_FORCE_XVFB=1 makes a private display even when
# DISPLAY is set.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && [ -z "${QX_FORCE_XVFB:-}" ]; then
  exec "$@"
fi
for tool in Xvfb evilwm xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-display: $tool is missing (bash scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

logs="$(mktemp -d "${TMPDIR:-/tmp}/qx5t-display.XXXXXX")"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$logs"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
  echo "with-display: $1" >&2
  for log in "$logs"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; cat "$log" >&2; }
  done
  exit 1
}

# Xvfb picks a free display itself and writes its number to the descriptor
# once it accepts connections (no race with other displays started at once).
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$logs/display" >"$logs/Xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$logs/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited at start-up"
  sleep 0.1
done
[ -s "$logs/display" ] || fail "Xvfb did not accept connections within 10 s"
export DISPLAY=":$(tr -d '[:space:]' < "$logs/display")"

# "fixed" is built into every X server; evilwm's own default font ("variable")
# comes only with a font package and without it evilwm exits at once.
evilwm -fn fixed >"$logs/evilwm.log" 2>&1 &
wm_pid=$!
# A running manager marks the root window with its check window.
for _ in $(seq 1 100); do
  kill -0 "$wm_pid" 2>/dev/null || fail "the window manager (evilwm) exited at start-up on $DISPLAY"
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || fail "the window manager (evilwm) did not take over $DISPLAY within 10 s"

status=0
"$@" || status=$?
exit "$status"

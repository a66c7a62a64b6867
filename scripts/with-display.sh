#!/usr/bin/env bash
# Runs a command inside a private Xvfb display with a window manager (JUCE's
# windows need the window-manager atoms that only a running manager creates).
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && [ -z "${QX_FORCE_XVFB:-}" ]; then
  exec "$@"
fi
display_number=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$(( display_number + 1 )); done
Xvfb ":${display_number}" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":${display_number}"
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${display_number}" ] && break
  sleep 0.1
done
# "fixed" is built into the X server; evilwm's default font needs extra font packages.
evilwm -fn fixed >/dev/null 2>&1 &
wm_pid=$!
sleep 0.3
status=0
"$@" || status=$?
kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wait 2>/dev/null || true
exit "$status"

#!/usr/bin/env bash
# README command 1: set up a fresh machine, build the plug-in, then render the
# demo signal through the built VST3 in both processing modes and report.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QX_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
QX_BUILD_DIR="$build" bash "$root/scripts/configure.sh" -DQX_BUILD_TESTS=OFF

bundle="$build/QX5T_artefacts/Release/VST3/QX-5T.vst3"
host="$build/tools/host/qx5t_host_artefacts/Release/qx5t-host"
out="$build/demo"
echo "Built: $bundle"
echo
# The host loads the bundle like a DAW; it needs no display.
"$host" demo "$bundle" "$out"
echo
echo "WAV files (32-bit float): $out"

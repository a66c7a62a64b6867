#!/usr/bin/env bash
# README command 3: builds the Windows x64 bundle with mingw-w64 and runs the
# Windows checks under Wine: the module's exports and imports, the integration
# tests through the Windows test host against the Windows bundle, the unit
# tests built for Windows, and the Linux and Windows renders compared.
# The generators of the embedded assets run in the native tree (build/, or
# $QX_BUILD_DIR); the cross build goes to build-win/ (or $QX_WINDOWS_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${QX_BUILD_DIR:-$root/build}"
cross="${QX_WINDOWS_BUILD_DIR:-$root/build-win}"
prefix="${QX_MINGW_PREFIX:-${HOME:-/root}/.cache/qx5t/mingw-w64}"
jobs="${QX_JOBS:-$(nproc)}"
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f s", b - a }'; }

start=$(seconds)
bash "$root/scripts/setup.sh"
QX_MINGW_PREFIX="$prefix" bash "$root/scripts/setup-windows.sh"
echo "windows-test: set-up took $(elapsed "$start")"

# Test groups run on Windows: the integration and end-to-end tests through
# the host and JUCE's hosting, the engine's and the processor's (bit-exact arithmetic on the target's compiler
# and run-time), the editor's and the presets' (the Windows folders, fonts and
# windows) and the checks of the Windows build itself. The table designer's
# tests check a generator that runs on the build machine only.
windows_groups='^(windows|vst3|e2e|smoke|processor|engine.*|presets|editor.*)$'

start=$(seconds)
# The native tree supplies the assets and the Linux renders compared against.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  cmake -S "$root" -B "$native" >/dev/null
fi
if cmake --build "$native" --target help | grep -q '^QX5TAssets:'; then
  cmake --build "$native" --target QX5TAssets --parallel "$jobs"
fi
cmake -S "$root" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DQX_MINGW_PREFIX="$prefix" -DQX_NATIVE_BUILD_DIR="$native" -DQX_WINE_PREFIX="$cross/wine" \
  -DQX_TEST_GROUPS="${QX_WINDOWS_TEST_GROUPS:-$windows_groups}" >/dev/null
cmake --build "$cross" --target qx_windows_checks --parallel "$jobs"
echo "windows-test: Windows build took $(elapsed "$start")"
module="$cross/QX5T_artefacts/Release/VST3/QX-5T.vst3/Contents/x86_64-win/QX-5T.vst3"
echo "windows-test: bundle module $(stat -c %s "$module") bytes"

start=$(seconds)
# A fresh prefix is made once, before tests start Wine side by side.
export WINEPREFIX="$cross/wine"
"$cross/wine-run.sh" wineboot -i >/dev/null 2>&1
# Every Windows has the interface's fonts; under Wine the faces setup.sh
# installs stand in for them.
for face in "Microsoft YaHei UI=WenQuanYi Micro Hei" "Microsoft YaHei=WenQuanYi Micro Hei" \
            "Arial=Liberation Sans"; do
  "$cross/wine-run.sh" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v "${face%%=*}" /d "${face#*=}" /f >/dev/null 2>&1
done
wineserver -w
cd "$cross"
# Left out: under Wine, a dismissed JUCE alert box stays visible to the test
# (it passes on Linux, and the copy it checks passes here); and the skin
# renderer's determinism is a property of the build machine's generator,
# tested natively.
skipped='^(EditorActionsTest\.CopyFailureIsReportedAndPasteOfNothingIsSilent|SkinRendererIsDeterministic)$'
status=0
# One Wine server, and Wine's own service processes, for the whole run, started
# on the display the tests use and detached from every output: a test
# program's output pipe that one of them inherited would never close.
bash "$root/scripts/with-display.sh" bash -c '
  wineserver -p </dev/null >/dev/null 2>&1
  "$0" wineboot </dev/null >/dev/null 2>&1
  exec "$@"' "$cross/wine-run.sh" \
  ctest --no-tests=error --output-on-failure --parallel "$(( jobs < 4 ? jobs : 4 ))" --timeout 600 \
    -E "${QX_WINDOWS_TEST_EXCLUDE:-$skipped}" || status=$?
wineserver -k 2>/dev/null || true
echo "windows-test: Wine test run took $(elapsed "$start")"
exit "$status"

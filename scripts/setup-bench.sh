#!/usr/bin/env bash
# Installs the compressors that the peer bench (qx5t-peer-bench) measures QX-5T
# against: LV2 plug-ins that Debian packages. Not part of the build or the tests;
# a peer that is missing is reported by the bench as missing. Safe to run again.
set -euo pipefail

packages=(
  lsp-plugins-lv2       # LSP Compressor Stereo / Mono
  zam-plugins           # ZamCompX2 / ZamComp
  calf-plugins          # Calf Compressor
  ardour-lv2-plugins    # a-comp (stereo and mono)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-bench: all peers present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup-bench: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"

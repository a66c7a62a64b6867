#!/usr/bin/env bash
# Installs the compressors that the peer bench (qx5t-peer-bench) measures QX-5T
# against: LV2 plug-ins that Debian packages. Not part of the build or the tests;
# a peer that is missing is reported by the bench as missing. Safe to run again.
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"

packages=(
  lsp-plugins-lv2       # LSP Compressor Stereo / Mono
  zam-plugins           # ZamCompX2 / ZamComp
  calf-plugins          # Calf Compressor
  ardour-lv2-plugins    # a-comp (stereo and mono)
)

qx_install_missing setup-bench "${packages[@]}"

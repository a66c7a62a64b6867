#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test QX-5T.
# Safe to run again: it installs only what is missing.
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git
  # JUCE 7.0.5 and the system libraries Debian's JUCE links instead of its own copies
  juce-modules-source juce-tools
  zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
  # tests: a private X display with a window manager (evilwm uses the "fixed"
  # font every X server has; xprop checks that it runs)
  libgtest-dev libgmock-dev xvfb evilwm xauth x11-utils
  # other programs' windows for the editor tests (xeyes) and a user's mouse
  # and window moves through the window system (xdotool)
  x11-apps xdotool
  # the test host's real mouse clicks (the X test extension)
  libxtst-dev
  # fonts the editor draws with: a metric-compatible Arial and a CJK face
  fonts-liberation fonts-wqy-microhei
)

qx_install_missing setup "${packages[@]}"

#!/usr/bin/env bash
# Installs what the Windows x64 cross build needs on a Debian 12 machine: the
# posix-threads mingw-w64 compilers, Wine, zlib for mingw, and static libpng and
# libjpeg-turbo cross-built from Debian's own source packages into a prefix
# outside the repository ($QX_MINGW_PREFIX, default ~/.cache/qx5t/mingw-w64).
# Safe to run again: it installs and builds only what is missing.
set -euo pipefail
# shellcheck source=apt-packages.sh
source "$(dirname "$0")/apt-packages.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${QX_MINGW_PREFIX:-${HOME:-/root}/.cache/qx5t/mingw-w64}"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine wine64
  # apt-get source unpacks with dpkg-source
  dpkg-dev
)
qx_install_missing setup-windows "${packages[@]}"

# Source packages need deb-src entries; add them beside the binary ones.
enable_deb_src() {
  local list=/etc/apt/sources.list.d/qx5t-deb-src.sources
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "setup-windows: enabling deb-src in $list"
  local tmp
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822 stanzas of Debian's own archive only, with the type switched.
    awk 'BEGIN { RS=""; ORS="\n\n" } /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
  done
  if [ -e /etc/apt/sources.list ]; then
    sed -nE 's/^deb (\[[^]]*\] )?(\S*debian\S*)(.*)$/deb-src \1\2\3/p' /etc/apt/sources.list > "$tmp.list"
  fi
  if [ -s "$tmp" ]; then
    $SUDO cp "$tmp" "$list"
  elif [ -s "$tmp.list" ]; then
    $SUDO cp "$tmp.list" /etc/apt/sources.list.d/qx5t-deb-src.list
  else
    echo "setup-windows: no Debian archive found in the apt sources" >&2
    exit 1
  fi
  rm -f "$tmp" "$tmp.list"
  $SUDO apt-get update -qq
}

# Builds one library from `apt-get source <package>` with CMake and the project's
# toolchain file, unless its stamp and its library show it built already.
build_source_package() {
  local package="$1" library="$2"; shift 2
  local stamp="$prefix/.stamp-$package"
  [ -f "$stamp" ] && [ -f "$prefix/lib/$library" ] && return
  local work version=""
  work="$(mktemp -d)"
  # Newest first; a mirror may list a version whose files it does not serve.
  for candidate in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -rV); do
    if (cd "$work" && apt-get source -qq --download-only "$package=$candidate" >/dev/null 2>&1); then
      version="$candidate"
      break
    fi
    rm -f "$work"/*
  done
  if [ -z "$version" ]; then
    echo "setup-windows: could not fetch the source of $package" >&2
    exit 1
  fi
  echo "setup-windows: cross-building $package $version"
  (cd "$work" && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  cmake -Wno-dev -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQX_MINGW_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
  "${post_configure_hook:-true}" "$work/build"
  cmake --build "$work/build" --parallel 6 >/dev/null
  cmake --install "$work/build" >/dev/null
  for header in ${extra_headers:-}; do
    install -m 644 "$work/src/$header" "$prefix/include/"
  done
  echo "$version" > "$stamp"
  rm -rf "$work"
}

# JUCE includes jpeglib.h inside a namespace after the Windows headers, whose
# rpcndr.h makes libjpeg's Windows jconfig.h skip its `boolean` typedef; JUCE
# then names jpeglibNamespace::boolean, which must exist. Both typedefs name
# unsigned char, so repeating it is harmless.
jpeg_always_define_boolean() {
  sed -i 's|^#ifndef __RPCNDR_H__ .*$|#if 1 /* QX5T: boolean always defined */|' "$1/jconfig.h"
  grep -q 'QX5T: boolean always defined' "$1/jconfig.h"
}

mkdir -p "$prefix"
if [ ! -f "$prefix/lib/libpng16.a" ] || [ ! -f "$prefix/lib/libjpeg.a" ] \
   || [ ! -f "$prefix/.stamp-libpng1.6" ] || [ ! -f "$prefix/.stamp-libjpeg-turbo" ]; then
  enable_deb_src
fi

build_source_package libpng1.6 libpng16.a \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON

# JUCE defines JPEG_INTERNALS, so jpeglib.h wants jpegint.h, which Debian's
# libjpeg-dev installs as well.
post_configure_hook=jpeg_always_define_boolean extra_headers=jpegint.h \
build_source_package libjpeg-turbo libjpeg.a \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"

echo "setup-windows: mingw-w64 libraries in $prefix"

#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing; then,
# when possible, the ones the fuzz targets need (clang and its libFuzzer
# runtime, in libclang-rt-dev), the ones the windowed programs' desktop
# test needs (xvfb, openbox, xdotool, x11-utils: tests/gui/xvfb_windows.sh)
# and Qt's own Japanese texts (qt6-translations-l10n), and lintian, which
# the installation check runs on the .deb: without them test.sh leaves
# those runs out (the desktop test skips) rather than failing.
set -euo pipefail
# pkgconf and dpkg-dev: the installation check builds the C example with
# pkg-config, and CPack's .deb finds its dependencies with dpkg-shlibdeps.
need=(cmake ninja-build g++ libgtest-dev qt6-base-dev libsqlite3-dev pkgconf dpkg-dev)
want=(clang libclang-rt-dev xvfb openbox xdotool x11-utils qt6-translations-l10n lintian)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
updated=""

install() {
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@"
}

missing=()
for p in "${need[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] && install "${missing[@]}"

missing=()
for p in "${want[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  install "${missing[@]}" ||
    echo "could not install ${missing[*]}: the fuzz targets, the desktop test or lintian will not run" >&2
fi
exit 0

#!/usr/bin/env bash
# Installs the Debian packages pqxzel needs to build, run and test. Safe to run again.
#   install-deps.sh [--test]
# --test adds what only the test command uses: the package checkers (lintian, appstreamcli) and the
# MinGW-w64 cross compiler and Wine for the seal library's Windows build, and clang-format.
set -euo pipefail
# libqt6opengl6-dev: Qt Charts' CMake files ask for Qt6OpenGL's, which qt6-charts-dev does not pull in.
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libzip-dev zip libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3 ccache
  poppler-utils libreoffice-calc-nogui fonts-liberation2
  desktop-file-utils groff-base
)
if [ "${1:-}" = --test ]; then
  pkgs+=(lintian appstream gcc-mingw-w64-x86-64 wine64 clang-format)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

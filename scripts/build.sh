#!/usr/bin/env bash
# Configures and builds pqxzel into BUILD_DIR (default: build/ in the repository). TARGETS names
# the targets to build (default: all of them, tests and benchmarks included).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Clones of the repository share compiled objects through the cache.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" "$@" >/dev/null
# shellcheck disable=SC2086 # TARGETS is a list
ninja -C "$build" -j "${JOBS:-$(nproc)}" ${TARGETS:-}

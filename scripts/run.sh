#!/usr/bin/env bash
# Installs what is missing, builds, and starts pqxzel. On first use the program creates its
# database from the template in ~/.local/share/pqxzel and records the folder in PQXZEL.ini.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# Only what the program needs at run time, not the test suite and the benchmarks.
TARGETS="pqxzel pqxzel-cli pqxzel-template pqxzel-updates" bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/pqxzel" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts pqxzel. On first use the program creates its
# database from the template in ~/.local/share/pqxzel and records the folder in PQXZEL.ini.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/pqxzel" "$@"

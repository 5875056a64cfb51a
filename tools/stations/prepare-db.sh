#!/usr/bin/env bash
# The database the station mix runs on, made by the program itself so that every command line
# can log in: pqxzel-cli create, upgrade with the update files beside it, then the working
# competence filled by pqxzel-estacao-editor --gera (the generator the tests use).
#   prepare-db.sh BIN_DIR OUT.GDB [ESTABLISHMENTS]
# BIN_DIR holds pqxzel-cli, its temp000* update files and pqxzel-estacao-editor (a build's bin).
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
estabs=${3:-300}
work=$(mktemp -d "${TMPDIR:-/tmp}/pqxzel-stations-db.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/db" "$work/upd"
cp "$bin"/temp000* "$work/upd/"
export PQXZEL_INI=$work/PQXZEL.ini PQXZEL_UPDATE_DIR=$work/upd
export PQXZEL_USER=${PQXZEL_USER:-MESTRE} PQXZEL_PASSWORD=${PQXZEL_PASSWORD:-M}
"$bin/pqxzel-cli" --db "$work/db" create >/dev/null
"$bin/pqxzel-cli" --db "$work/db" --yes --sem-copia upgrade >/dev/null
cmp=$("$bin/pqxzel-estacao-editor" --db "$work/db" --gera "$estabs")
"$bin/pqxzel-cli" --db "$work/db" info | grep -E 'Estado_Sistema|Competencia' >&2 || true
cp "$work/db/PQXZEL.GDB" "$out"
chmod 600 "$out"
echo "$out: competence $cmp, $estabs establishments of 34 items" >&2

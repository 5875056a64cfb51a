#!/usr/bin/env bash
# Ten stations working at once on one database for a fixed time, counting per minute the
# operations that went through and those refused because another station held what they needed:
#   3 import the .PQX file of one establishment each (different establishments),
#   3 save the local values of one procedure each (different procedures; values-set),
#   2 hold one establishment each as the editor does while open (5 s held, 1 s apart),
#   2 read (the totals of an establishment, the database's state).
#   run-stations.sh BIN_DIR DATABASE [--server] [SECONDS]
# BIN_DIR holds pqxzel-cli and pqxzel-estacao-editor; DATABASE is copied (one made by
# prepare-db.sh, so that the command line can log in); --server reaches the copy through the
# Firebird server on localhost (scripts/firebird-test-server.sh) instead of the embedded engine.
# The competence is the database's working one (STATIONS_CMP to choose another).
set -euo pipefail
bin=$(cd "$1" && pwd)
source_db=$2
shift 2
server=0
if [ "${1:-}" = --server ]; then
  server=1
  shift
fi
seconds=${1:-120}

work=$(mktemp -d "${TMPDIR:-/tmp}/pqxzel-stations.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/db"
cp "$source_db" "$work/db/PQXZEL.GDB"
chmod 600 "$work/db/PQXZEL.GDB"
db=$work/db
[ $server = 1 ] && db=localhost:$work/db
export PQXZEL_USER=${PQXZEL_USER:-MESTRE} PQXZEL_PASSWORD=${PQXZEL_PASSWORD:-M}
export PQXZEL_INI=$work/PQXZEL.ini PQXZEL_REPORT_DIR=$work
cli() { "$bin/pqxzel-cli" --db "$db" --sem-copia --yes "$@"; }
cmp=${STATIONS_CMP:-$(cli info | sed -n 's/^Competencia_Atual: *//p')}
editor() { "$bin/pqxzel-estacao-editor" --db "$db" --cmp "$cmp" "$@"; }

mapfile -t estabs < <(editor --estabs 8)
mapfile -t procs < <(editor --procs 3)
[ ${#estabs[@]} = 8 ] && [ ${#procs[@]} = 3 ] || {
  echo "the database lacks establishments or priced procedures in $cmp" >&2
  exit 1
}
for i in 0 1 2; do
  cli export-pqx "$work/E$i.PQX" --filtro ESTAB "${estabs[$i]}" >/dev/null 2>&1
done

# One line per operation: station kind, then ok, recusada (another station's hold) or falhou.
op() {
  local kind=$1 out=$work/out.$BASHPID
  shift
  if "$@" >"$out" 2>&1; then
    echo "$kind ok"
  elif grep -qiE 'outro usu|BLOQUEAD|em uso|lock|conflict' "$out"; then
    echo "$kind recusada"
    grep -iE -m1 'outro usu|BLOQUEAD|em uso|lock|conflict' "$out" | sed "s/^/  [$kind] /" >>"$work/recusas.txt"
  else
    echo "$kind falhou"
    sed "s/^/  [$kind] /" "$out" >>"$work/falhas.txt"
  fi
}
station() {
  local end=$(($(date +%s) + seconds)) n=0
  while [ "$(date +%s)" -lt "$end" ]; do
    "$@" "$n"
    n=$((n + 1))
  done
}
importa() { op importacao cli import-pqx "$work/E$1.PQX" --filtro ESTAB "${estabs[$1]}"; }
valores() { op valores cli values-set "${procs[$1]}" --sa "$((1 + $2 % 2)),00"; }
segura() {
  op editor editor --estab "${estabs[$((3 + $1))]}" --segundos 5
  sleep 1
}
le_totais() { op leitura cli totals --estab "${estabs[5]}" "$work/totais.txt"; }
le_info() { op leitura cli info; }

start=$(date +%s.%N)
for i in 0 1 2; do station importa "$i" >"$work/s.imp$i" & done
for i in 0 1 2; do station valores "$i" >"$work/s.val$i" & done
for i in 0 1; do station segura "$i" >"$work/s.ed$i" & done
station le_totais >"$work/s.le0" &
station le_info >"$work/s.le1" &
wait
minutes=$(echo "($(date +%s.%N) - $start) / 60" | bc -l)

printf '%s, %s s (%.1f min), competence %s\n' "$([ $server = 1 ] && echo server || echo embedded)" \
  "$seconds" "$minutes" "$cmp"
printf '%-11s %9s %9s %9s %11s %11s\n' station ok recusadas falhas ok/min recusadas/min
cat "$work"/s.* | awk -v m="$minutes" '
  { n[$1 " " $2]++; k[$1] = 1 }
  END {
    for (s in k)
      printf "%-11s %9d %9d %9d %11.1f %11.1f\n", s, n[s " ok"], n[s " recusada"], n[s " falhou"],
        n[s " ok"] / m, n[s " recusada"] / m
  }' | sort
if [ -s "$work/recusas.txt" ]; then
  echo "refusals, by message:"
  sort "$work/recusas.txt" | uniq -c | sort -rn | head -8
fi
if [ -s "$work/falhas.txt" ]; then
  echo "failures (first lines):"
  head -20 "$work/falhas.txt"
fi

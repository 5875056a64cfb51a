#!/usr/bin/env bash
# Seals and then verifies a generated file of 1,000,000 lines of 56 characters (the shape of the
# values file) with pqxzel-cli, against the time cat takes to copy the same file.
#   bench/lineseal/run.sh [PATH/TO/pqxzel-cli] [LINES]
set -euo pipefail
cli=${1:-build/bin/pqxzel-cli}
lines=${2:-1000000}
runs=${RUNS:-3}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/lineseal-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# 56 characters: type, competence, procedure, three amounts in hundredths, a sequence number.
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++)
    printf "02202612%010d%012d%012d%07d%07d\r\n", 301010000 + i, i * 37 % 999999937, i * 11, i % 1000, i % 999983 }' \
    > "$work/orig.vtp"
[ "$(head -1 "$work/orig.vtp" | tr -d '\r\n' | wc -c)" -eq 56 ] || { echo "generated lines are not 56 characters" >&2; exit 1; }
bytes=$(stat -c %s "$work/orig.vtp")
echo "file: $lines lines of 56 characters + CR LF, $bytes bytes"

# Wall time and CPU time (user + system) of the run with the least CPU time: on a shared machine
# the wall time also counts waiting for a core.
TIMEFORMAT='%3R %3U %3S'
best() {
    local b="" t
    for _ in $(seq "$runs"); do
        if [ -n "${PREPARE:-}" ]; then eval "$PREPARE"; fi
        t=$( { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f", $1, $2 + $3 }')
        if [ -z "$b" ] || awk -v a="${t#* }" -v b="${b#* }" 'BEGIN { exit !(a < b) }'; then b=$t; fi
    done
    echo "$b"
}

cat "$work/orig.vtp" > /dev/null # warm the page cache like the runs after it
t_cat=$(best sh -c "cat '$work/orig.vtp' > '$work/copy.vtp'")
t_seal=$(PREPARE="cp '$work/orig.vtp' '$work/v.vtp'" best "$cli" seal "$work/v.vtp")
t_verify=$(best "$cli" verify "$work/v.vtp")
"$cli" verify "$work/v.vtp" # must pass; shows the message
sealed=$(stat -c %s "$work/v.vtp")
echo "sealed file: $sealed bytes (71 characters + CR LF a line)"
row() { printf '%-16s wall %s s   cpu %s s\n' "$1" ${2% *} ${2#* }; }
row "cat copy" "$t_cat"
row "seal (cli)" "$t_seal"
row "verify (cli)" "$t_verify"
awk -v c="$t_cat" -v s="$t_seal" -v v="$t_verify" 'BEGIN { split(c, C, " "); split(s, S, " "); split(v, V, " ");
    printf "seal + verify    wall %.3f s (%.1f x cat)   cpu %.3f s (%.1f x cat)\n", S[1] + V[1], (S[1] + V[1]) / C[1],
        S[2] + V[2], (S[2] + V[2]) / C[2] }'

#!/usr/bin/env bash
# Builds the libFuzzer targets of the input readers (dBASE kit tables, registry text files, values
# file import, update packages and encoded values, INI files) with clang, AddressSanitizer and
# UBSan, apart from the main build, and runs each in turn for SECONDS.
# Usage: fuzz/run-readers-fuzz.sh SECONDS [dbf|registry|values|update|ini ...] [-- libFuzzer options]
# Each run's corpus grows in $FUZZ_OUT/corpus_<name> (seeded from fuzz/seeds/<name>); a crash input
# is kept as $FUZZ_OUT/<name>-crash-*. Needs clang, its libclang-rt, qt6-base-dev and libzip-dev.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
secs=${1:-180}
shift || true
targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#targets[@]} -eq 0 ] && targets=(dbf registry values update ini)
out=${FUZZ_OUT:-/tmp/pqxzel-readers-fuzz}
mkdir -p "$out/obj"
# Temporary files of the readers go to memory when it can, and are removed afterwards.
tmp=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )/pqxzel-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A source file by name wherever it lies in the tree (files move between folders over time).
src() {
    local f
    f=$(find "$root" -path "$root/build*" -prune -o -name "$1" -type f -print | head -1)
    [ -n "$f" ] || { echo "missing: $1" >&2; exit 1; }
    echo "$f"
}
# Every source compiled once per change (through ccache when there is one), then linked per target.
cxx=(clang++)
command -v ccache >/dev/null 2>&1 && cxx=(ccache clang++)
flags=(-g -O1 -std=c++20 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -I"$root"
       $(pkg-config --cflags Qt6Core))
obj() {
    local o="$out/obj/$(echo "${1#$root/}" | tr / _).o"
    "${cxx[@]}" "${flags[@]}" -c "$1" -o "$o" >&2
    echo "$o"
}
# The text helpers every reader uses (password hashing left out: it needs libsodium).
base=()
for f in "$root"/base/*.cpp; do [ "$(basename "$f")" = PasswordHash.cpp ] || base+=("$(obj "$f")"); done
build() {
    local name=$1 objs=() libs=()
    shift
    for s in "$@"; do case $s in -l*) libs+=("$s") ;; *) objs+=("$(obj "$s")") ;; esac; done
    objs+=("$(obj "$here/${name}_fuzz.cpp")")
    clang++ -fsanitize=fuzzer,address,undefined "${base[@]}" "${objs[@]}" $(pkg-config --libs Qt6Core) "${libs[@]}" \
        -o "$out/${name}_fuzz"
}
for t in "${targets[@]}"; do
    case $t in
    dbf) build dbf "$(src DbfTable.cpp)" ;;
    registry) build registry "$(src ArquivosRegistro.cpp)" ;;
    values) build values "$(src ArquivoValores.cpp)" ;;
    update) build update "$(src PacoteAtualizacao.cpp)" "$(src ValueCodec.cpp)" -lzip ;;
    ini) build ini ;;
    *) echo "unknown target: $t" >&2; exit 2 ;;
    esac
done

export TMPDIR="$tmp"
# A target that finds something stops; the others still run. The status says whether any did.
status=0
for t in "${targets[@]}"; do
    echo "== ${t}_fuzz, $secs s"
    mkdir -p "$out/corpus_$t"
    [ -d "$here/seeds/$t" ] && cp -n "$here/seeds/$t"/* "$out/corpus_$t/" 2>/dev/null || true
    "$out/${t}_fuzz" -max_total_time="$secs" -max_len=8192 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/$t-" "$@" "$out/corpus_$t" || { status=1; echo "== ${t}_fuzz found a fault"; }
done
exit $status

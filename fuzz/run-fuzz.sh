#!/usr/bin/env bash
# Builds the seal library's libFuzzer target with clang (AddressSanitizer and UBSan) apart from the
# main build, and runs it.  Usage: fuzz/run-fuzz.sh [SECONDS] [extra libFuzzer options...]
# Needs the Debian packages clang and libclang-rt-14-dev (or the clang version installed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
secs=${1:-180}
shift || true
out=${FUZZ_OUT:-/tmp/pqxzel-fuzz}
mkdir -p "$out/corpus"
# The seal's temporary files go to memory when it can, and must all be gone afterwards.
tmp=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )/lineseal-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

clang -g -O1 -std=c11 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/lineseal" "$root/lineseal/DLLZORH2.c" "$root/lineseal/plataforma_posix.c" "$here/lineseal_fuzz.c" -o "$out/lineseal_fuzz"

# A few seeds: a values record, CRLF lines with a key with blanks, an empty file.
seed() { printf "$2" > "$out/corpus/$1"; }
seed values '\x05\x0f\x03\x00\x00\x00\x05\x00\x00\x00\x000301010072000000001234500000000012345000000000123450001\r\n'
seed lines '\x07\x0f\x02\x00\x00\x00\x00\x00\x00\x00\x03a bLINHA 1\r\nLINHA 2\nLINHA 3'
seed empty '\x04\x0f\x01\x00\x00\x00\x00\x00\x00\x00\x00'
# A line long enough for its 32-bit sum to wrap.
{ printf '\x05\x0f\x07\x00\x00\x00\x00\x00\x00\x00\x01\xff'; head -c 3000 /dev/zero | tr '\0' '\377'; } > "$out/corpus/long"

export TMPDIR="$tmp"
"$out/lineseal_fuzz" -max_total_time="$secs" -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/" "$@" "$out/corpus"
left=$(find "$tmp" -type f | wc -l)
echo "temporary files left behind: $left"
[ "$left" -eq 0 ]

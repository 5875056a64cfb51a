#!/usr/bin/env bash
# Builds the libFuzzer targets of the two exchange file readers with clang (AddressSanitizer and
# UBSan) apart from the main build, and runs each for SECONDS.
# Usage: fuzz/run-exchange-fuzz.sh [SECONDS] [extra libFuzzer options...]
# Needs the Debian packages clang, libclang-rt-14-dev (or the clang version installed) and qt6-base-dev.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
secs=${1:-180}
shift || true
out=${FUZZ_OUT:-/tmp/pqxzel-exchange-fuzz}
mkdir -p "$out"

# The first of the given paths that exists (helpers move between folders over time).
src() { for p in "$@"; do if [ -f "$root/$p" ]; then echo "$root/$p"; return; fi; done; echo "missing: $*" >&2; exit 1; }
sources=(
    "$(src exchange/core/ArquivoPqx.cpp)"
    "$(src exchange/core/ArquivoAcompanhamento.cpp)"
    "$(src ui/core/Dialogs.cpp)"
)
# The text, amount and file helpers every reader uses (password hashing left out: it needs libsodium).
for f in "$root"/base/*.cpp; do [ "$(basename "$f")" = PasswordHash.cpp ] || sources+=("$f"); done
# Helpers.cpp may need the report writer's folder functions of its layer.
for extra in session/core/Relatorio.cpp; do [ -f "$root/$extra" ] && sources+=("$root/$extra"); done

qt=$(pkg-config --cflags --libs Qt6Core)
for target in PQX ACOMPANHAMENTO; do
    name=$(echo "$target" | tr 'A-Z' 'a-z')
    clang++ -g -O1 -std=c++20 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -DFUZZ_$target -I"$root" "${sources[@]}" "$here/exchange_fuzz.cpp" $qt -o "$out/${name}_fuzz"
done

# Seeds: a programming line and a follow-up file, both well formed.
mkdir -p "$out/corpus_pqx" "$out/corpus_acompanhamento"
printf '2026031234567030101001240000015000000000000123400000000018510001000000000000018510000000000203610\r\n' \
    > "$out/corpus_pqx/linha"
line=202603123456703010100124"00000003000000000001050000000000003150""00000002000000000000100000000000000200""00000001000000000000050000000000000050"
sum=0; for ((i = 0; i < 138; i++)); do sum=$((sum + ${line:i:1})); done
{ printf 'KWT20260301.10     %123s\r\n' ''; printf '%s%d\r\n' "$line" $((sum % 1111 + 1111)); } \
    > "$out/corpus_acompanhamento/arquivo"

for name in pqx acompanhamento; do
    echo "== $name"
    "$out/${name}_fuzz" -max_total_time="$secs" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$out/${name}-" "$@" "$out/corpus_$name"
done

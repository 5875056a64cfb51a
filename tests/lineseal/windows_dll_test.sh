#!/usr/bin/env bash
# DLLZORH2.dll: cross-built from the library's source with MinGW-w64 (the same way as the target
# dll-windows), its export table read from the file, then loaded by a small Windows program under
# Wine that runs the library's cases. The codes and sealed files must agree with the library built
# for this system. Exits 77 (skipped) without the cross compiler or Wine.
#   windows_dll_test.sh SOURCE_DIR WORK_DIR NATIVE_LIBRARY
set -u
src=$1 work=$2 native=$3
skip() {
    echo "pulado: $*"
    exit 77
}
fail() {
    echo "FALHOU: $*"
    exit 1
}
command -v x86_64-w64-mingw32-gcc >/dev/null || skip "sem o compilador MinGW-w64 (gcc-mingw-w64-x86-64)"
wine=$(command -v wine64 || command -v wine || command -v /usr/lib/wine/wine64) || skip "sem o Wine (wine64)"

dll=$work/dll
cmake -S "$src/lineseal" -B "$dll" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$src/lineseal/mingw-w64-x86_64.cmake" >"$work.log" 2>&1 &&
    cmake --build "$dll" >>"$work.log" 2>&1 &&
    x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror -o "$dll/teste_dll.exe" \
        "$src/tests/lineseal/windows_load_test.c" >>"$work.log" 2>&1 || {
    cat "$work.log"
    fail "compilação para Windows"
}

# Exactly the library's exports, by their plain names (no decoration, nothing internal), and no
# import but what every Windows has.
table=$(x86_64-w64-mingw32-objdump -p "$dll/DLLZORH2.dll")
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && NF == 0 {on = 0} on {print $NF}' <<<"$table" | sort | tr '\n' ' ')
[ "$exports" = "DLLZORHVersao calculaCS cha chs chsa vha vhs vhsa " ] || fail "exportações da DLL: $exports"
imports=$(awk '/DLL Name:/ {print $3}' <<<"$table" | sort | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "a DLL importa $imports"

run=$work/run
rm -rf "$run" && mkdir -p "$run" && cp "$dll/DLLZORH2.dll" "$dll/teste_dll.exe" "$run/" || fail "pasta de execução"
native_lib() { python3 - "$native" "$run" "$@"; }
# A file sealed here, for the Windows side to check.
printf 'PRIMEIRA LINHA\nSEGUNDA LINHA\n' >"$run/selado_linux.txt"
native_lib <<'PY' || fail "selar com a biblioteca deste sistema"
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
sys.exit(0 if lib.cha(bytes(256), 15, (sys.argv[2] + "/selado_linux.txt").encode()) == 1 else 1)
PY

# The prefix lives in the build folder and is made on the first run (wineboot, several seconds).
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$(date +%s)
(cd "$run" && timeout 600 "$wine" teste_dll.exe DLLZORH2.dll >saida.txt 2>wine.log)
rc=$?
echo "wine: $(($(date +%s) - start)) s"
cat "$run/saida.txt"
[ $rc -eq 0 ] || {
    cat "$run/wine.log"
    fail "teste_dll.exe terminou com $rc"
}

# The same codes from the library of this system, and the file sealed on Windows checks here.
native_lib "$run/saida.txt" <<'PY' || fail "a DLL e a biblioteca deste sistema discordam"
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
run, out = sys.argv[2], open(sys.argv[3]).read().split("\n")
r = ctypes.create_string_buffer(256)
key_text = b" CHAVE  PROPRIA"
key = bytes([len(key_text)]) + key_text + bytes(255 - len(key_text))
line = b"0001234567MUNICIPIO DE TESTE  "
lib.chs(bytes(256), 15, line, r)
want = ["chs " + r.raw[1:1 + r.raw[0]].hex().upper()]
lib.chsa(key, 15, line, 3, r)
want.append("chsa " + r.raw[1:1 + r.raw[0]].hex().upper())
lib.calculaCS.argtypes = [ctypes.c_int32] * 3 + [ctypes.c_double] * 7 + [ctypes.c_char_p]
lib.calculaCS(3, 5, 7, 1.5, 2.25, -3.1, 100.0, 0.0, 0.01, 9999.99, r)
want.append("calculaCS " + r.raw[1:1 + r.raw[0]].hex().upper())
bad = [w for w in want if w not in out]
if bad:
    print("esperado:", bad)
    sys.exit(1)
sys.exit(0 if lib.vha(bytes(256), 15, (run + "/selado.txt").encode()) == 1 else 1)
PY
echo "DLLZORH2.dll: ok"

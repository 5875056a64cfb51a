#!/usr/bin/env bash
# The Debian package: makes it with CPack from BUILD_DIR (built whole), installs it on this machine,
# checks the installed program from /usr (tests/install/test_install.sh) and removes it again.
#   package-test.sh [BUILD_DIR]
# Where it cannot install it says why and skips (exit 0): not root, no dpkg/apt-get, or a pqxzel
# package already installed (a real installation is not ours to replace or remove).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd) || exit 1

skip() {
    echo "pacote .deb: teste pulado: $*"
    exit 0
}
[ "$(id -u)" -eq 0 ] || skip "é preciso ser root para instalar"
if ! command -v dpkg >/dev/null || ! command -v apt-get >/dev/null; then skip "sem dpkg/apt-get (não é Debian)"; fi
command -v cpack >/dev/null || skip "cpack não encontrado"

# One package test at a time on this machine: other clones may run the test command meanwhile.
exec 9>/var/lock/pqxzel-package-test.lock
flock -w 900 9 || skip "outro teste do pacote não terminou em 15 minutos"
installed() { dpkg-query -W -f='${Status}' pqxzel 2>/dev/null | grep -q 'install ok installed'; }
installed && skip "um pacote pqxzel já está instalado nesta máquina"

out=$(mktemp -d "$build/package-XXXXXX")
# shellcheck disable=SC2317 # run by the trap
remove() {
    installed && dpkg --purge pqxzel >/dev/null
    rm -rf "$out"
}
trap remove EXIT

echo "== pacote: cpack -G DEB"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    exit 1
}
deb=$(find "$out" -maxdepth 1 -name 'pqxzel_*.deb' | head -n1)
[ -n "$deb" ] || {
    echo "cpack não produziu o .deb" >&2
    exit 1
}
echo "   $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; instalado: $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "   Depends: $(dpkg-deb -f "$deb" Depends)"

# Debian's own checker: no error and no warning (informational tags are listed, not failed).
if command -v lintian >/dev/null; then
    echo "== pacote: lintian"
    lintian --fail-on error,warning --display-info "$deb" >"$out/lintian.log" 2>&1
    lint=$?
    sed 's/^/   /' "$out/lintian.log"
    echo "   lintian: $(grep -c '^E:' "$out/lintian.log") erro(s), $(grep -c '^W:' "$out/lintian.log") aviso(s), $(grep -c '^I:' "$out/lintian.log") informação(ões)"
    [ $lint -eq 0 ] || {
        echo "FALHA: lintian recusou o pacote" >&2
        exit 1
    }
else
    echo "   lintian ausente: não verificado"
fi

echo "== pacote: apt-get install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
    >"$out/apt.log" 2>&1 || {
    cat "$out/apt.log" >&2
    exit 1
}
bash "$root/tests/install/test_install.sh" --prefix /usr
status=$?

echo "== pacote: remoção"
dpkg --purge pqxzel >/dev/null || status=1
for f in /usr/bin/pqxzel /usr/bin/pqxzel-cli /usr/share/pqxzel; do
    [ ! -e "$f" ] || {
        echo "FALHA: $f ficou depois da remoção" >&2
        status=1
    }
done
exit $status

#!/usr/bin/env bash
# The installed program as a user meets it, run from its installed places with a home of its own:
#   test_install.sh --build BUILD_DIR   installs BUILD_DIR into a folder of its own, then checks it
#   test_install.sh --prefix PREFIX     checks an installation already there (the .deb's /usr)
# Checks: the files in their places, the seal library found through the executables' RUNPATH,
# "pqxzel-cli --version", a database created from the installed template and upgraded with the
# installed update files, PQXZEL.ini and report files in the user's folders (never beside the
# executable), the program's start-up timing, the desktop entry, the manual page and the completion.
# A check whose tool is missing (desktop-file-validate, groff) says so and is left out.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/pqxzel-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
case "${1:-}" in
--build)
    prefix=$work/usr
    cmake --install "$2" --prefix "$prefix" >"$work/install.log"
    ;;
--prefix) prefix=$2 ;;
*)
    echo "uso: $0 --build PASTA_DO_BUILD | --prefix PREFIXO" >&2
    exit 2
    ;;
esac

fail() {
    echo "FALHA: $*" >&2
    exit 1
}
step() { echo "-- $*"; }

# A home of the test's own: nothing of the machine's user is read or written.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
unset PQXZEL_INI PQXZEL_REPORT_DIR PQXZEL_UPDATE_DIR PQXZEL_KEYS PQXZEL_USER PQXZEL_PASSWORD
unset PQXZEL_DB_USER PQXZEL_DB_PASSWORD FIREBIRD
mkdir -p "$HOME"
cd "$HOME"

bin=$prefix/bin
data=$prefix/share/pqxzel
cli=$bin/pqxzel-cli

step "arquivos nos seus lugares"
for f in "$bin/pqxzel" "$cli" "$data/PQXZEL.NEW" "$data/pqxzel-defaults.ini" "$data/pqxzel-keys.ini" \
    "$data/PQX_LEIAME.txt" "$data/office-server.sh" "$prefix/share/applications/pqxzel.desktop" \
    "$prefix/share/icons/hicolor/48x48/apps/pqxzel.png" "$prefix/share/man/man1/pqxzel-cli.1.gz" \
    "$prefix/share/man/man1/pqxzel.1.gz" "$prefix/share/bash-completion/completions/pqxzel-cli" \
    "$prefix/share/metainfo/pqxzel.metainfo.xml"; do
    [ -e "$f" ] || fail "falta $f"
done
ls "$data"/temp000*.tmp >/dev/null 2>&1 || fail "faltam os arquivos de atualização em $data"
seal=$(find "$prefix"/lib* -maxdepth 3 -name libDLLZORH2.so -path '*/pqxzel/*' 2>/dev/null | head -n1)
[ -n "$seal" ] || fail "falta libDLLZORH2.so numa pasta privada em $prefix/lib*"
if command -v ldd >/dev/null; then
    used=$(ldd "$cli" | sed -n 's/.*libDLLZORH2.so => \([^ ]*\).*/\1/p')
    [ "$(readlink -f "$used")" = "$(readlink -f "$seal")" ] || fail "pqxzel-cli carrega '$used' em vez de $seal"
fi

step "pqxzel-cli --version"
version=$("$cli" --version)
[[ $version =~ ^pqxzel-cli\ [0-9][0-9.]*$ ]] || fail "--version respondeu '$version'"

step "pqxzel-cli --db PASTA create, upgrade"
db=$HOME/banco
"$cli" --db "$db" create 2>"$work/create.err" || fail "create: $(cat "$work/create.err")"
[ -f "$db/PQXZEL.GDB" ] || fail "create não criou $db/PQXZEL.GDB"
"$cli" --db "$db" --user mestre --password m --yes upgrade >"$work/upgrade.out" 2>&1 ||
    fail "upgrade com os arquivos instalados: $(tail -n 5 "$work/upgrade.out")"

step "relatórios na pasta de documentos do usuário"
"$cli" --db "$db" --user mestre --password m consist-values >"$work/report.out" 2>&1 ||
    fail "consist-values: $(tail -n 5 "$work/report.out")"
report=$(find "$HOME" "$bin" "$data" -name PROCEDxVPA.TXT 2>/dev/null | head -n1)
[ "$report" = "$HOME/Documents/pqxzel/PROCEDxVPA.TXT" ] || fail "PROCEDxVPA.TXT em '${report:-lugar nenhum}'"

step "PQXZEL.ini do usuário e tempo de partida do programa"
mkdir -p "$XDG_CONFIG_HOME/pqxzel"
printf '[IB]\nBANCO=%s\n' "$db" >"$XDG_CONFIG_HOME/pqxzel/PQXZEL.ini"
timing=$(QT_QPA_PLATFORM=offscreen "$bin/pqxzel" --startup-timing 2>"$work/timing.err") ||
    fail "pqxzel --startup-timing: $(cat "$work/timing.err")"
[[ $timing == *startup_ms:* ]] || fail "pqxzel --startup-timing respondeu '$timing'"
echo "   $timing"
[ ! -e "$bin/PQXZEL.ini" ] || fail "PQXZEL.ini gravado ao lado do executável"

step "entrada de menu"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/pqxzel.desktop" || fail "desktop-file-validate"
else
    echo "   desktop-file-validate ausente: não verificado"
fi

step "descrição para as centrais de programas (AppStream)"
if command -v appstreamcli >/dev/null; then
    # --no-net: the screenshots' addresses are checked for form only, nothing is fetched.
    appstreamcli validate --no-net "$prefix/share/metainfo/pqxzel.metainfo.xml" || fail "appstreamcli validate"
else
    echo "   appstreamcli ausente: não verificado"
fi

step "página de manual"
page=$work/pqxzel-cli.1
gzip -dc "$prefix/share/man/man1/pqxzel-cli.1.gz" >"$page"
if command -v groff >/dev/null; then
    warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff: $warnings"
    text=$(groff -k -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    commands=$("$cli" --help | awk '{ l = tolower($0) }
        l ~ /^[[:space:]]*(comandos|commands)[[:space:]]*:/ { on = 1; next }
        on && /^[[:space:]]+[a-z][a-z0-9-]*/ { print $1; next }
        on && /^[^[:space:]]/ { on = 0 }')
    [ -n "$commands" ] || fail "a ajuda de pqxzel-cli não lista comandos"
    for c in $commands; do
        grep -q -- "$c" <<<"$text" || fail "a página de manual não fala do comando $c"
    done
else
    echo "   groff ausente: página não formatada"
fi

step "completar comandos e opções no bash"
complete_words() {
    # shellcheck disable=SC1090
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _pqxzel_cli; echo "${COMPREPLY[*]}"' \
        _ "$prefix/share/bash-completion/completions/pqxzel-cli" "$@"
}
[ "$(complete_words pqxzel-cli upg)" = upgrade ] || fail "completar 'upg': '$(complete_words pqxzel-cli upg)'"
[ "$(complete_words pqxzel-cli --db /tmp upgrade --k)" = --kit ] || fail "completar 'upgrade --k'"
[[ " $(complete_words pqxzel-cli --d) " == *" --db "* ]] || fail "completar '--d'"
[[ " $(complete_words pqxzel-cli report limits --cmp 202601 --pd) " == *" --pdf "* ]] || fail "completar 'report --pd'"

echo "instalação conferida em $prefix"

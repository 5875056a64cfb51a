#!/usr/bin/env bash
# pqxzel-cli seal / verify on plain files: exit status and messages.
set -u
cli="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
expect() { # expect STATUS PATTERN -- command...
    local want=$1 pattern=$2; shift 3
    local out rc
    out=$("$@" 2>&1); rc=$?
    if [ "$rc" != "$want" ] || ! grep -q -- "$pattern" <<<"$out"; then
        echo "FALHOU: $* -> $rc (esperado $want, '$pattern'):"; echo "$out"; fails=$((fails + 1))
    fi
}

printf 'LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\n' > "$dir/v.vtp"
expect 1 "Erro: O arquivo .* não está selado (3 de 3 linhas com selo inválido: 1, 2, 3)" -- "$cli" verify "$dir/v.vtp"
expect 0 "Informação: Arquivo .* selado" -- "$cli" seal "$dir/v.vtp"
expect 0 "o selo de todas as linhas confere" -- "$cli" verify "$dir/v.vtp"
[ "$(head -c 8 "$dir/v.vtp")" = "LINHA UM" ] && [ "$(awk 'NR==2' "$dir/v.vtp" | wc -c)" = "27" ] ||
    { echo "FALHOU: conteúdo selado"; fails=$((fails + 1)); }

sed -i '2s/DOIS/D0IS/' "$dir/v.vtp"
expect 1 "(1 de 3 linhas com selo inválido: 2)" -- "$cli" verify "$dir/v.vtp"
sed -i '2d' "$dir/v.vtp"
expect 1 "(2 de 2 linhas com selo inválido: 1, 2)" -- "$cli" verify "$dir/v.vtp"

expect 1 "Erro: O arquivo $dir/nada.vtp não foi encontrado." -- "$cli" verify "$dir/nada.vtp"
expect 1 "Erro: O arquivo $dir/nada.vtp não foi encontrado." -- "$cli" seal "$dir/nada.vtp"
expect 2 "uso: pqxzel-cli seal ARQUIVO" -- "$cli" seal

: > "$dir/vazio.txt"
expect 0 "selado" -- "$cli" seal "$dir/vazio.txt"
expect 0 "confere" -- "$cli" verify "$dir/vazio.txt"

# A name in Latin-1 bytes on a UTF-8 system cannot be reached: refused, naming the argument.
latin="$dir/"$'a\xe7\xe3o.vtp'
printf 'LINHA\n' > "$latin"
expect 1 "Erro: o argumento $dir/a.*o.vtp tem bytes que não são texto na codificação do sistema" -- "$cli" verify "$latin"
expect 1 "Erro: o argumento de --password tem bytes" -- "$cli" --password $'\xe7' verify "$dir/vazio.txt"

if [ $fails -eq 0 ]; then echo "cli seal/verify: ok"; else exit 1; fi

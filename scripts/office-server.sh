#!/usr/bin/env bash
# Sets up the Firebird server of an office whose stations share one PQXZEL.GDB (Debian, as root):
# the server, a Firebird user of the program's own with its password in a root-only settings file,
# the database folder owned by the server, the database, and what each station writes into its
# PQXZEL.ini. Safe to run again. The system's SYSDBA and security settings are left as they are.
set -euo pipefail

usage() {
    cat <<'TXT'
Prepara o servidor Firebird de um escritório onde vários computadores usam um só banco PQXZEL.GDB.
Executar como root no computador que guarda o banco (Debian):

  sudo bash office-server.sh [--pasta /var/lib/pqxzel] [--usuario PQXZEL] [--porta 3050]
                             [--so-local] [--mostrar-senha]

  --pasta PASTA     pasta do banco no servidor (padrão /var/lib/pqxzel)
  --usuario NOME    usuário do Firebird com que as estações conectam (padrão PQXZEL)
  --porta N         porta TCP do servidor (padrão 3050)
  --so-local        aceita conexões só desta máquina (vários usuários num computador)
  --mostrar-senha   mostra a senha no bloco que as estações copiam (sem isso, diz onde ela está)

Instala o servidor Firebird 3 se faltar; cria um usuário do Firebird só para o programa, com senha
aleatória guardada em /etc/pqxzel/servidor.ini (só o root lê); cria a pasta do banco, dona o
servidor; abre o servidor para a rede; cria o banco com "pqxzel-cli --db HOST:/pasta create";
e mostra o que cada estação escreve no seu PQXZEL.ini. Pode ser executado de novo: o que já está
feito fica como está. A senha do SYSDBA, a autenticação e a criptografia do servidor não mudam; o
usuário novo não é administrador, só pode criar bancos (o do programa e suas restaurações), e o
servidor passa a abrir e criar bancos indicados por caminho só na pasta do banco
(DatabaseAccess = Restrict PASTA em firebird.conf; os apelidos de databases.conf continuam valendo).
Para trocar a senha do usuário: apague /etc/pqxzel/servidor.ini e execute de novo.
TXT
}

pasta=/var/lib/pqxzel
usuario=PQXZEL
porta=3050
so_local=0
mostrar_senha=0
while [ $# -gt 0 ]; do
    case "$1" in
    --pasta) pasta=${2:?}; shift 2 ;;
    --usuario) usuario=${2:?}; shift 2 ;;
    --porta) porta=${2:?}; shift 2 ;;
    --so-local) so_local=1; shift ;;
    --mostrar-senha) mostrar_senha=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "opção desconhecida: $1 (veja --help)" >&2; exit 2 ;;
    esac
done

fail() {
    echo "erro: $*" >&2
    exit 1
}
say() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "execute como root (sudo bash $0)"
command -v apt-get >/dev/null || fail "este script prepara um servidor Debian (apt-get não encontrado)"
[[ $pasta == /* ]] || fail "--pasta precisa de um caminho absoluto"
[[ $usuario =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || fail "--usuario: letras, dígitos e _ (até 31)"
[[ $porta =~ ^[0-9]+$ ]] || fail "--porta: um número"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
conf_dir=/etc/firebird/3.0
conf=$conf_dir/firebird.conf
security_db=/var/lib/firebird/3.0/system/security3.fdb
settings_dir=/etc/pqxzel
settings=$settings_dir/servidor.ini
[ "$porta" = 3050 ] && servidor_local=localhost || servidor_local="localhost/$porta"

say "servidor Firebird 3"
missing=()
for p in firebird3.0-server firebird3.0-utils; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # Unattended, the package gives SYSDBA a random password of its own (in SYSDBA.password).
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi
isql=$(command -v isql-fb || true)
[ -n "$isql" ] || fail "isql-fb não encontrado (pacote firebird3.0-utils)"

say "rede e porta do servidor ($conf)"
[ -e "$conf.pqxzel-orig" ] || cp -p "$conf" "$conf.pqxzel-orig"
new_conf=$(mktemp)
# Only the listening address and port change; authentication, wire encryption and the security
# database stay as the system has them.
# Databases are opened and created by path only in the program's folder (and in the folders an
# earlier Restrict already named): the program's user may create databases for its restores, and
# this keeps them there.
awk -v local="$so_local" -v port="$porta" -v pasta="$pasta" '
    /^[[:space:]]*RemoteBindAddress[[:space:]]*=/ { next }
    /^[[:space:]]*RemoteServicePort[[:space:]]*=/ { next }
    /^[[:space:]]*DatabaseAccess[[:space:]]*=/ {
        v = $0
        sub(/^[^=]*=[[:space:]]*/, "", v)
        if (tolower(v) ~ /^restrict[[:space:]]/) { sub(/^[^[:space:]]+[[:space:]]+/, "", v); antes = antes ";" v }
        next
    }
    /^# pqxzel:/ { next }
    { print }
    END {
        print "# pqxzel: office-server.sh"
        if (local == 1) print "RemoteBindAddress = localhost"
        if (port != 3050) print "RemoteServicePort = " port
        lista = pasta
        n = split(antes, parte, ";")
        for (i = 1; i <= n; i++) {
            gsub(/^[[:space:]]+|[[:space:]]+$/, "", parte[i])
            if (parte[i] != "" && parte[i] != pasta) lista = lista ";" parte[i]
        }
        print "DatabaseAccess = Restrict " lista
    }' "$conf" >"$new_conf"
changed=0
if ! cmp -s "$new_conf" "$conf"; then
    cat "$new_conf" >"$conf"
    changed=1
fi
rm -f "$new_conf"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null; }
service_ctl() {
    if [ -d /run/systemd/system ]; then
        systemctl "$1" firebird3.0
    else
        service firebird3.0 "$1" >/dev/null
    fi
    [ "$1" = stop ] && return 0
    for _ in $(seq 1 50); do
        answers && return 0
        sleep 0.2
    done
    fail "o servidor Firebird não responde na porta $porta (veja /var/log/firebird/)"
}
[ -d /run/systemd/system ] && systemctl enable -q firebird3.0
if [ $changed = 1 ]; then
    service_ctl restart
elif ! answers; then
    service_ctl start
fi

say "pasta do banco $pasta (dono: firebird)"
install -d -o firebird -g firebird -m 0770 "$pasta"

say "usuário $usuario do Firebird e $settings"
install -d -m 0755 "$settings_dir"
senha=""
[ -f "$settings" ] && senha=$(sed -n 's/^PASSWORD=//p' "$settings" | tr -d '\r' | head -n1)
if [ -z "$senha" ]; then
    senha=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    # The user goes into the system's security database the way Debian's own package sets the
    # SYSDBA password: server stopped, the database opened in-process, ownership given back to the
    # server. The user may create databases (the program's database and its restores) and is no
    # administrator. The password travels on standard input, never on a command line.
    service_ctl stop
    "$isql" -q -user SYSDBA "$security_db" >/dev/null <<SQL
set bail on;
create or alter user $usuario password '$senha' using plugin Srp;
grant create database to user $usuario;
commit;
SQL
    (
        export FB_VER=3.0
        # shellcheck source=/dev/null
        . /usr/share/firebird3.0-common/functions.sh
        fixPerms
    )
    service_ctl start
    (
        umask 077
        tmp=$(mktemp "$settings_dir/.servidor.XXXXXX")
        cat >"$tmp" <<INI
; Servidor Firebird do escritório, preparado por office-server.sh. Só o root lê este arquivo.
; Serve também ao pqxzel-cli desta máquina: PQXZEL_INI=$settings pqxzel-cli ...
[IB]
BANCO=$servidor_local:$pasta
USER=$usuario
PASSWORD=$senha
INI
        mv -f "$tmp" "$settings"
    )
else
    echo "já existe ($settings); para trocar a senha, apague esse arquivo e execute de novo"
fi

say "banco $servidor_local:$pasta/PQXZEL.GDB"
cli=$(command -v pqxzel-cli || true)
[ -n "$cli" ] || [ ! -x "$here/../build/bin/pqxzel-cli" ] || cli=$here/../build/bin/pqxzel-cli
if [ -f "$pasta/PQXZEL.GDB" ]; then
    echo "já existe; fica como está"
elif [ -z "$cli" ]; then
    fail "pqxzel-cli não encontrado: instale o pacote pqxzel (ou compile com bash scripts/run.sh) e execute de novo"
else
    env -u PQXZEL_DB_USER -u PQXZEL_DB_PASSWORD PQXZEL_INI="$settings" "$cli" --db "$servidor_local:$pasta" create
fi

host=$(hostname -f 2>/dev/null || hostname)
[ $so_local = 1 ] && host=$servidor_local
[ $so_local = 1 ] || [ "$porta" = 3050 ] || host="$host/$porta"
if [ $mostrar_senha = 1 ]; then
    linha_senha="PASSWORD=$senha"
else
    linha_senha="PASSWORD=(a senha; veja com: sudo sed -n 's/^PASSWORD=//p' $settings)"
fi
cat <<TXT

Servidor pronto. Em cada estação (com o pacote pqxzel instalado), cada usuário escreve no seu
arquivo ~/.config/pqxzel/PQXZEL.ini (crie-o se não existir e proteja-o: chmod 600):

[IB]
BANCO=$host:$pasta
USER=$usuario
$linha_senha

TXT
if [ $so_local = 0 ]; then
    echo "Endereços desta máquina: $(hostname -I 2>/dev/null || echo '?'); libere a porta $porta/tcp no firewall."
fi
echo "Primeiro acesso: usuário MESTRE, senha M; troque a senha em Configuração -> Alterar senha."

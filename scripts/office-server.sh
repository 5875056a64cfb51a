#!/usr/bin/env bash
# Sets up the Firebird server of an office whose stations share one PQXZEL.GDB (Debian, as root):
# the server, a Firebird user of the program's own (the database's owner) with its password in a
# root-only settings file, the database folder owned by the server, the database, the account
# service that gives each program user a server account of their own, and what each station writes
# into its PQXZEL.ini (no password). Safe to run again: on an office set up before the accounts it
# makes them (the migration). The system's SYSDBA and security settings are left as they are.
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
  --mostrar-senha   sem efeito (as estações não guardam mais senha; aceito por compatibilidade)

Instala o servidor Firebird 3 se faltar; cria um usuário do Firebird só para o programa (dono do
banco), com senha aleatória guardada em /etc/pqxzel/servidor.ini (só o root lê); cria a pasta do
banco, dona o servidor; abre o servidor para a rede; cria o banco com "pqxzel-cli --db
HOST:/pasta create" (ou o atualiza, se já existe).

Contas por pessoa: cada usuário do programa é também um usuário do Firebird, com a sua própria
senha; as estações não guardam senha do banco. Quem muda as contas no servidor é o serviço de
contas (pqxzel-cli servico-contas), que este script instala e liga como serviço do systemd
pqxzel-contas (sem systemd, ele o inicia em segundo plano; inicie-o de novo após reiniciar a
máquina). A chave privada do serviço fica em /etc/pqxzel/contas.chave (só o root lê); a pública, no
banco. Executado de novo num escritório preparado antes das contas (a migração), cria as contas dos
usuários do programa que ainda não têm, com uma senha provisória mostrada só agora, na tela (não
fica guardada), que cada pessoa troca ao entrar; troca a senha do usuário do programa, que as
estações tinham; e diz o que fez.

Pode ser executado de novo: o que já está feito fica como está. A senha do SYSDBA, a autenticação
e a criptografia do servidor não mudam; o usuário do programa pode criar bancos (o do programa e
suas restaurações) e administra as contas do servidor só pelo serviço de contas; o servidor passa
a abrir e criar bancos indicados por caminho só na pasta do banco (DatabaseAccess = Restrict PASTA
em firebird.conf; os apelidos de databases.conf continuam valendo).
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
chave=$settings_dir/contas.chave
senha=""
[ -f "$settings" ] && senha=$(sed -n 's/^PASSWORD=//p' "$settings" | tr -d '\r' | head -n1)
migracao=0
if [ -n "$senha" ] && [ ! -f "$chave" ]; then
    # Set up before the accounts per person: every station's PQXZEL.ini holds this password.
    migracao=1
    echo "escritório preparado antes das contas por pessoa: a senha do usuário $usuario muda agora (as estações a tinham)"
    senha=""
fi
if [ -z "$senha" ]; then
    senha=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    # The user goes into the system's security database the way Debian's own package sets the
    # SYSDBA password: server stopped, the database opened in-process, ownership given back to the
    # server. The user may create databases (the program's database and its restores) and holds
    # the accounts' administration, which it uses only under the role RDB$ADMIN, from the account
    # service on this machine. The password travels on standard input, never on a command line.
    service_ctl stop
    "$isql" -q -user SYSDBA "$security_db" >/dev/null <<SQL
set bail on;
create or alter user $usuario password '$senha' grant admin role using plugin Srp;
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
; Serve ao serviço de contas e ao pqxzel-cli desta máquina: PQXZEL_INI=$settings pqxzel-cli ...
[IB]
BANCO=$servidor_local:$pasta
USER=$usuario
PASSWORD=$senha
ROLE=RDB\$ADMIN
[CONTAS]
CHAVE=$chave
INI
        mv -f "$tmp" "$settings"
    )
else
    echo "já existe ($settings); para trocar a senha, apague esse arquivo e execute de novo"
fi

say "banco $servidor_local:$pasta/PQXZEL.GDB"
cli=$(command -v pqxzel-cli || true)
[ -n "$cli" ] || [ ! -x "$here/../build/bin/pqxzel-cli" ] || cli=$here/../build/bin/pqxzel-cli
[ -z "$cli" ] || cli=$(readlink -f "$cli") # the service's unit names it whole
if [ -f "$pasta/PQXZEL.GDB" ]; then
    echo "já existe; fica como está (o serviço de contas, abaixo, o atualiza se preciso)"
elif [ -z "$cli" ]; then
    fail "pqxzel-cli não encontrado: instale o pacote pqxzel (ou compile com bash scripts/run.sh) e execute de novo"
else
    env -u PQXZEL_DB_USER -u PQXZEL_DB_PASSWORD PQXZEL_INI="$settings" "$cli" --db "$servidor_local:$pasta" create
fi

say "serviço de contas (chave $chave, só o root lê)"
[ -n "$cli" ] || fail "pqxzel-cli não encontrado: instale o pacote pqxzel (ou compile com bash scripts/run.sh) e execute de novo"
cli_servidor() { env -u PQXZEL_DB_USER -u PQXZEL_DB_PASSWORD -u PQXZEL_USER -u PQXZEL_PASSWORD PQXZEL_INI="$settings" "$cli" --db "$servidor_local:$pasta" "$@"; }
(umask 077 && cli_servidor contas-preparar --chave "$chave")
unit=/etc/systemd/system/pqxzel-contas.service
if [ -d /run/systemd/system ]; then
    new_unit=$(mktemp)
    cat >"$new_unit" <<UNIT
# office-server.sh: serves the stations' requests on the people's server accounts.
[Unit]
Description=PQX-ZEL: serviço de contas do servidor Firebird
After=firebird3.0.service
Wants=firebird3.0.service

[Service]
Environment=PQXZEL_INI=$settings
ExecStart=$cli --db $servidor_local:$pasta servico-contas --chave $chave
Restart=always
RestartSec=5
NoNewPrivileges=yes
ProtectSystem=full
ProtectHome=read-only
PrivateTmp=yes

[Install]
WantedBy=multi-user.target
UNIT
    if ! cmp -s "$new_unit" "$unit"; then
        install -m 0644 "$new_unit" "$unit"
        systemctl daemon-reload
    fi
    rm -f "$new_unit"
    systemctl enable -q pqxzel-contas
    systemctl restart pqxzel-contas
    echo "serviço pqxzel-contas do systemd ligado (systemctl status pqxzel-contas)"
else
    pidfile=/run/pqxzel-contas.pid
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        kill -TERM "$(cat "$pidfile")" 2>/dev/null || true
        sleep 2
    fi
    PQXZEL_INI="$settings" nohup "$cli" --db "$servidor_local:$pasta" servico-contas --chave "$chave" \
        >>/var/log/pqxzel-contas.log 2>&1 </dev/null &
    echo $! >"$pidfile"
    echo "serviço de contas iniciado em segundo plano (pid $(cat "$pidfile"), /var/log/pqxzel-contas.log);"
    echo "sem systemd, inicie-o de novo ao reiniciar a máquina: sudo bash $0"
fi

say "contas dos usuários do programa"
# The one-time passwords are printed here once, to whoever runs this; nothing keeps them.
if ! cli_servidor migra-contas; then
    echo "atenção: alguns usuários ficaram sem conta no servidor (acima); corrija-os e execute de novo"
fi

host=$(hostname -f 2>/dev/null || hostname)
[ $so_local = 1 ] && host=$servidor_local
[ $so_local = 1 ] || [ "$porta" = 3050 ] || host="$host/$porta"
[ $mostrar_senha = 1 ] && echo "(--mostrar-senha não tem mais efeito: as estações não guardam senha)"
cat <<TXT

Servidor pronto. Em cada estação (com o pacote pqxzel instalado), cada usuário escreve no seu
arquivo ~/.config/pqxzel/PQXZEL.ini (crie-o se não existir):

[IB]
BANCO=$host:$pasta

Sem USER nem PASSWORD: cada pessoa entra no programa com o seu próprio nome e a sua senha, que são
também a sua conta no servidor. Apague as linhas USER e PASSWORD que uma estação ainda tenha.
TXT
if [ $migracao = 1 ]; then
    echo "A senha antiga do usuário $usuario, que as estações tinham, não vale mais."
fi
if [ $so_local = 0 ]; then
    echo "Endereços desta máquina: $(hostname -I 2>/dev/null || echo '?'); libere a porta $porta/tcp no firewall."
fi
echo "Entregue a cada pessoa a sua senha provisória (acima, quando houver); o programa pede uma nova na primeira entrada."

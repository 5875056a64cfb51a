#!/usr/bin/env bash
# Private Firebird 3 SuperServer for the tests that take the "localhost:" road.
#   firebird-test-server.sh start|stop|status
# It runs from its own root (configuration, security database, lock folder) under
# $PQXZEL_FB_SERVER_DIR (default /tmp/pqxzel-fbserver), so it neither touches the system's
# security database nor shares locks with the embedded engine of the other tests. The SYSDBA
# password is PASSWORD of pqxzel-defaults.ini (or PQXZEL_DB_PASSWORD).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
base="${PQXZEL_FB_SERVER_DIR:-/tmp/pqxzel-fbserver}"
port="${PQXZEL_FB_SERVER_PORT:-3050}"
sysroot="/usr/lib/x86_64-linux-gnu/firebird/3.0"
[ -d "$sysroot" ] || sysroot="$(dirname "$(readlink -f /usr/lib/*/firebird/3.0/firebird.msg 2>/dev/null | head -n1)")"
server_bin="/usr/sbin/firebird"
isql_bin="$(command -v isql-fb || command -v isql || true)"
root="$base/root"
pidfile="$base/firebird.pid"
logfile="$base/server.log"

read_password() {
    if [ -n "${PQXZEL_DB_PASSWORD:-}" ]; then
        printf '%s' "$PQXZEL_DB_PASSWORD"
        return
    fi
    local ini="$here/../pqxzel-defaults.ini"
    sed -n '/^\[IB\]/,/^\[/{s/^[[:space:]]*PASSWORD[[:space:]]*=[[:space:]]*//p}' "$ini" | tr -d '\r' | head -n1
}

running() {
    [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

answers() {
    # The port accepts connections and the services manager logs us in.
    local pw="$1"
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || return 1
    if command -v fbsvcmgr >/dev/null 2>&1; then
        fbsvcmgr "localhost/$port:service_mgr" -user SYSDBA -password "$pw" -info_server_version >/dev/null 2>&1
    fi
}

make_root() {
    mkdir -p "$root" "$base/lock" "$base/tmp"
    chmod 700 "$base"
    for f in firebird.msg intl plugins lib UDF; do
        [ -e "$sysroot/$f" ] && ln -sfn "$sysroot/$f" "$root/$f"
    done
    cp -f "$sysroot/plugins.conf" "$root/plugins.conf" 2>/dev/null || : >"$root/plugins.conf"
    cp -f "$sysroot/fbtrace.conf" "$root/fbtrace.conf" 2>/dev/null || true
    cat >"$root/firebird.conf" <<CONF
ServerMode = Super
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $base/security3.fdb
UdfAccess = None
CONF
    cat >"$root/databases.conf" <<CONF
security.db = $base/security3.fdb
{
    RemoteAccess = false
}
CONF
}

server_env() {
    export FIREBIRD="$root" FIREBIRD_LOCK="$base/lock" FIREBIRD_TMP="$base/tmp" FIREBIRD_MSG="$root"
}

start() {
    if running; then
        echo "firebird test server already running (pid $(cat "$pidfile"), port $port)"
        return 0
    fi
    [ -x "$server_bin" ] || { echo "firebird server binary not found: $server_bin" >&2; exit 1; }
    [ -n "$isql_bin" ] || { echo "isql-fb not found" >&2; exit 1; }
    local pw
    pw="$(read_password)"
    [ -n "$pw" ] || { echo "no PASSWORD in pqxzel-defaults.ini" >&2; exit 1; }
    make_root
    (
        server_env
        if [ ! -f "$base/security3.fdb" ]; then
            cp /var/lib/firebird/3.0/system/security3.fdb "$base/security3.fdb"
            chmod 600 "$base/security3.fdb"
        fi
        # Embedded access to our own copy of the security database.
        printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${pw//\'/\'\'}" |
            "$isql_bin" -q -user SYSDBA "$base/security3.fdb" >"$base/isql.log" 2>&1 ||
            { cat "$base/isql.log" >&2; exit 1; }
        nohup "$server_bin" >"$logfile" 2>&1 </dev/null &
        echo $! >"$pidfile"
    )
    for _ in $(seq 1 100); do
        if answers "$pw"; then
            echo "firebird test server running (pid $(cat "$pidfile"), port $port)"
            return 0
        fi
        running || break
        sleep 0.2
    done
    echo "firebird test server did not answer on port $port" >&2
    [ -f "$logfile" ] && tail -n 20 "$logfile" >&2
    stop >/dev/null 2>&1 || true
    exit 1
}

stop() {
    if ! running; then
        rm -f "$pidfile"
        echo "firebird test server not running"
        return 0
    fi
    local pid
    pid="$(cat "$pidfile")"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
    echo "firebird test server stopped"
}

status() {
    if running && answers "$(read_password)"; then
        echo "firebird test server running (pid $(cat "$pidfile"), port $port)"
        return 0
    fi
    echo "firebird test server not running"
    return 1
}

case "${1:-}" in
start) start ;;
stop) stop ;;
status) status ;;
*)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac

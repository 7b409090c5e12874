#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: `start` prints the export line of its URI, `stop` ends it and
# removes its folder. The cluster lives in a temporary folder, listens on 127.0.0.1 on a free port and on a
# socket in that folder, and is run as the `postgres` user when this script runs as root (initdb refuses root).
#   eval "$(scripts/pg-test-cluster.sh start)"   ...   scripts/pg-test-cluster.sh stop
set -euo pipefail

bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
state=${QUELMAR_PG_STATE:-${TMPDIR:-/tmp}/quelmar-pg-test.$(id -u)}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start() {
    if [ -f "$state/port" ] && as_owner "$bin/pg_ctl" -D "$state/data" status >/dev/null 2>&1; then
        echo "export QUELMAR_TEST_PG_URI='postgresql://quelmar:quelmar@127.0.0.1:$(cat "$state/port")/postgres'"
        return
    fi
    rm -rf "$state"
    mkdir -p "$state"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$state"
    local port
    port=$(free_port)
    echo quelmar >"$state/password"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$state/password"
    as_owner "$bin/initdb" -D "$state/data" -U quelmar --pwfile="$state/password" --auth=scram-sha-256 \
        --encoding=UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 || { cat "$state/initdb.log" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$state/data" -l "$state/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$state -c fsync=off -c max_connections=60" \
        start >/dev/null || { cat "$state/server.log" >&2; exit 1; }
    echo "$port" >"$state/port"
    echo "export QUELMAR_TEST_PG_URI='postgresql://quelmar:quelmar@127.0.0.1:$port/postgres'"
}

stop() {
    if [ -d "$state/data" ]; then
        as_owner "$bin/pg_ctl" -D "$state/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$state"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "uso: $0 start|stop" >&2
    exit 2
    ;;
esac

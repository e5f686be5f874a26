#!/usr/bin/env bash
# A throw-away PostgreSQL server on loopback for the tests.
#   pg-test-server.sh start   prints the connection URL (reuses the server already running in DIR)
#   pg-test-server.sh stop
# ORVALIS_PG_DIR (default /tmp/orvalis-pg-test) and ORVALIS_PG_PORT (default 55432) choose the instance.
set -euo pipefail
DIR=${ORVALIS_PG_DIR:-/tmp/orvalis-pg-test}
PORT=${ORVALIS_PG_PORT:-55432}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$PGBIN" ] || { echo "no PostgreSQL server binaries" >&2; exit 1; }
URL="postgresql://postgres@127.0.0.1:$PORT/postgres"

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-start}" in
  start)
    if [ -d "$DIR/data" ] && as_pg "$PGBIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1; then
      echo "$URL"; exit 0
    fi
    rm -rf "$DIR"; mkdir -p "$DIR"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$DIR"; fi
    as_pg "$PGBIN/initdb" -D "$DIR/data" -U postgres --auth-local=trust --auth-host=trust --no-sync -E UTF8 \
      >"$DIR/initdb.log" 2>&1
    as_pg "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" \
      -o "-p $PORT -c listen_addresses=127.0.0.1 -k $DIR -c fsync=off -c max_connections=300" -w start >/dev/null
    echo "$URL"
    ;;
  stop)
    as_pg "$PGBIN/pg_ctl" -D "$DIR/data" stop -m fast >/dev/null
    rm -rf "$DIR"
    ;;
esac

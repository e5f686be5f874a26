#!/usr/bin/env bash
# Runs every test through CTest. When a PostgreSQL server can be started here, the server suites
# also run against it (ORVALIS_TEST_PG); otherwise they run on SQLite only.
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${ORVALIS_TEST_PG:-}" ]; then
  export ORVALIS_PG_DIR=$(mktemp -d /tmp/orvalis-pg-XXXXXX)
  export ORVALIS_PG_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 55433)
  if PGURL=$("$ROOT/scripts/pg-test-server.sh" start 2>/dev/null); then
    export ORVALIS_TEST_PG="$PGURL"
    trap '"$ROOT/scripts/pg-test-server.sh" stop >/dev/null 2>&1 || true' EXIT
    echo "PostgreSQL for the tests: $ORVALIS_TEST_PG"
  else
    echo "PostgreSQL not available: server tests run on SQLite only"
  fi
fi
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 900

#!/usr/bin/env bash
# Runs a command with a throw-away pockettrio-server on a free loopback port; the command finds its
# address in PT_E2E_SERVER_URL. The server is stopped however the command ends.
#   with_server.sh SERVER WORK COMMAND...
set -euo pipefail
server="$1" work="$2"; shift 2
mkdir -p "$work"
rm -f "$work/server.port" "$work/server.db"
"$server" --listen 127.0.0.1:0 --db "sqlite:$work/server.db" --port-file "$work/server.port" >"$work/server.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$work/server.port" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "with_server: the server exited (see $work/server.log)" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/server.port" ] || { echo "with_server: the server did not start listening" >&2; exit 1; }
PT_E2E_SERVER_URL="http://127.0.0.1:$(cat "$work/server.port")" "$@"

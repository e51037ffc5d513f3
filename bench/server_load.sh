#!/usr/bin/env bash
# The backend's load run, in one go, on loopback. The server under test is pinned to one CPU
# (SERVER_CPU, default 0) and the load generators to the others (LOAD_CPUS).
#   (a) wrk against nginx (one worker, pinned the same way) serving a real top-50 reply as a
#       static file: this machine's ceiling for that reply;
#   (b) wrk against our top-50 weekly query over 100,000 entries;
#   (c) durable score writes, (d) 90% top-50 reads and 10% score writes, and guest sign-in,
#       by bench_server_load, which then reads back every acknowledged write ("lost" must be 0).
# Prints requests per second, p50 and p99 for each, and the ratio (b)/(a).
# DURATION (default 10s) is each wrk run's length; BUILD (default build/release) the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/release}"
duration="${DURATION:-10s}"
server_cpu="${SERVER_CPU:-0}"
last_cpu=$(( $(nproc) - 1 ))
load_cpus="${LOAD_CPUS:-1-$last_cpu}"
entries=100000

if [ -z "${BUILD:-}" ]; then
  scripts/setup --bench
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target pockettrio-server bench_server_load >/dev/null

work="$(mktemp -d)"
chmod 755 "$work"
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for_port() {  # FILE
  for _ in $(seq 1 500); do
    if [ -s "$1" ]; then cat "$1"; return 0; fi
    sleep 0.02
  done
  echo "server_load: the server did not start" >&2
  exit 1
}

# Requests/sec, p50 and p99 (in ms) from wrk --latency output.
wrk_summary() {  # LABEL FILE
  awk -v label="$1" '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) } /^Requests\/sec:/ { rps = $2 }
    /Non-2xx/ { bad = $NF }
    END { printf "%-34s %10.0f req/s   p50 %7.2f ms   p99 %7.2f ms%s\n", label, rps, p50, p99, (bad ? "   NON-2XX " bad : "") }' "$2"
}

echo "== filling a database with $entries weekly entries"
"$build/bench/bench_server_load" --populate "$work/bench.db" "$entries"

echo "== pockettrio-server on CPU $server_cpu, load on CPUs $load_cpus"
taskset -c "$server_cpu" "$build/server/pockettrio-server" --listen 127.0.0.1:0 --port-file "$work/port" \
  --db "sqlite:$work/bench.db" >"$work/server.log" 2>&1 &
server_pid=$!
port="$(wait_for_port "$work/port")"
token="$(curl -s -X POST -d '' "http://127.0.0.1:$port/v1/auth/guest" | grep -o '"idToken":"[0-9a-f]*"' | cut -d'"' -f4)"
query="http://127.0.0.1:$port/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

mkdir -p "$work/nginx/html" "$work/nginx/logs"
curl -s -H "Authorization: Bearer $token" "$query" >"$work/nginx/html/top50.json"
echo "   top-50 reply: $(wc -c <"$work/nginx/html/top50.json") bytes"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
master_process off;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  server { listen 127.0.0.1:0; root $work/nginx/html; default_type application/json; }
}
EOF
# nginx cannot report a chosen port: take a free one now.
nginx_port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 18181)"
sed -i "s/listen 127.0.0.1:0;/listen 127.0.0.1:$nginx_port;/" "$work/nginx/nginx.conf"
taskset -c "$server_cpu" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
nginx_pid=$!
sleep 0.5

echo "== (a) nginx, static top-50 file, 64 connections"
taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency "http://127.0.0.1:$nginx_port/top50.json" >"$work/a.txt"
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=""

echo "== (b) pockettrio-server, top-50 over $entries entries, 64 connections"
taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency -H "Authorization: Bearer $token" "$query" >"$work/b.txt"

echo "== (c) durable score writes, (d) 90/10 mix, sign-in, /healthz (bench_server_load)"
taskset -c "$load_cpus" "$build/bench/bench_server_load" --server "127.0.0.1:$port" 2>/dev/null | grep -E '^(healthz|top50|score|mixed|guest)' || true

echo
echo "== summary"
wrk_summary "(a) nginx static top-50" "$work/a.txt"
wrk_summary "(b) top-50 query, 100k entries" "$work/b.txt"
a="$(awk '/^Requests\/sec:/ { print $2 }' "$work/a.txt")"
b="$(awk '/^Requests\/sec:/ { print $2 }' "$work/b.txt")"
awk -v a="$a" -v b="$b" 'BEGIN { printf "(b)/(a) = %.2f\n", b / a }'

#!/usr/bin/env bash
# The backend's load run, in one go, on loopback. The server under test is pinned to one CPU
# (SERVER_CPU, default 0) and the load generators to the others (LOAD_CPUS).
#   (a)  wrk against nginx (one worker, pinned the same way) serving a real top-50 reply as a
#        static file: this machine's ceiling for that reply;
#   (b1) wrk against our top-50 weekly query over 100,000 entries, cached: the server holds the
#        reply and keeps it current on write (its default);
#   (b2) the same against a second server on the same database with --query-cache 0: every
#        request walks the index (uncached);
#   (c)  durable writes, each to a key of its own, (c') durable score writes (each user
#        overwriting its weekly entry), (d) 90% top-50 reads and 10% score writes, guest sign-in
#        and /healthz, by bench_server_load against the cached server;
#   then the server is killed (SIGKILL), started again on the same database, and every
#   acknowledged write of (c) and (d) is read back: "lost" must be 0. (The power-cut test,
#   tests/powercut, shows the same for unsynced data the OS would lose.)
# Prints requests per second, p50 and p99 for each, next to the goals.
# DURATION (default 10s) is each wrk run's length; BUILD (default build/release) the build
# folder; PORT_BASE (default 18400) the first of the three loopback ports used.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/release}"
duration="${DURATION:-10s}"
server_cpu="${SERVER_CPU:-0}"
last_cpu=$(( $(nproc) - 1 ))
load_cpus="${LOAD_CPUS:-1-$last_cpu}"
port_base="${PORT_BASE:-18400}"
entries=100000

if [ -z "${BUILD:-}" ]; then
  scripts/setup --bench
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target pockettrio-server bench_server_load >/dev/null

work="$(mktemp -d)"
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/admin.key"

# Starts pockettrio-server on the bench database; prints its pid. ARGS: PORT [OPTIONS…]
start_server() {
  local port="$1"; shift
  rm -f "$work/port.$port"
  taskset -c "$server_cpu" "$build/server/pockettrio-server" --listen "127.0.0.1:$port" --port-file "$work/port.$port" \
    --db "sqlite:$work/bench.db" --admin-key-file "$work/admin.key" "$@" >>"$work/server.$port.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 500); do
    if [ -s "$work/port.$port" ]; then echo "$pid"; return 0; fi
    sleep 0.02
  done
  echo "server_load: the server on port $port did not start:" >&2
  cat "$work/server.$port.log" >&2
  exit 1
}

source bench/server_figures.sh

line() {  # LABEL "RPS P50 P99 BAD"
  set -- "$1" $2
  printf "%-44s %8s req/s   p50 %6s ms   p99 %6s ms%s\n" "$1" "$2" "$3" "$4" "$([ "${5:-0}" != 0 ] && echo "   FAILED $5")"
}

echo "== filling a database with $entries weekly entries"
"$build/bench/bench_server_load" --populate "$work/bench.db" "$entries"

echo "== pockettrio-server on CPU $server_cpu, load on CPUs $load_cpus"
cached_port=$port_base
cached_pid="$(start_server "$cached_port")"; pids+=("$cached_pid")
token="$(curl -s -X POST -d '' "http://127.0.0.1:$cached_port/v1/auth/guest" | grep -o '"idToken":"[0-9a-f]*"' | cut -d'"' -f4)"
path="/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

mkdir -p "$work/nginx/html" "$work/nginx/logs"
curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$cached_port$path" >"$work/nginx/html/top50.json"
echo "   top-50 reply: $(wc -c <"$work/nginx/html/top50.json") bytes"
nginx_port=$((port_base + 1))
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
  server { listen 127.0.0.1:$nginx_port; root $work/nginx/html; default_type application/json; }
}
EOF
taskset -c "$server_cpu" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/logs/error.log" &
nginx_pid=$!; pids+=("$nginx_pid")
for _ in $(seq 1 250); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/top50.json" && break; sleep 0.02; done

echo "== (a) nginx, static top-50 file, 64 connections"
taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency "http://127.0.0.1:$nginx_port/top50.json" >"$work/a.txt"
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true

echo "== (b1) top-50 over $entries entries, cached, 64 connections"
taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency -H "Authorization: Bearer $token" \
  "http://127.0.0.1:$cached_port$path" >"$work/b1.txt"

echo "== (b2) top-50 over $entries entries, uncached (--query-cache 0), 64 connections"
uncached_port=$((port_base + 2))
uncached_pid="$(start_server "$uncached_port" --query-cache 0)"; pids+=("$uncached_pid")
cmp -s <(curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$uncached_port$path") "$work/nginx/html/top50.json" ||
  { echo "server_load: the uncached reply differs from the cached one" >&2; exit 1; }
taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency -H "Authorization: Bearer $token" \
  "http://127.0.0.1:$uncached_port$path" >"$work/b2.txt"
kill "$uncached_pid"

echo "== (c) durable writes, (d) 90/10 mix, sign-in, /healthz (bench_server_load)"
taskset -c "$load_cpus" "$build/bench/bench_server_load" --server "127.0.0.1:$cached_port" \
  --admin-key-file "$work/admin.key" --acknowledged "$work/acknowledged.txt" >"$work/c.txt" 2>/dev/null
grep -E '^(healthz|top50|durable|score|mixed|guest)' "$work/c.txt" || true

echo "== restart: SIGKILL, start again on the same database, read every acknowledged write back"
kill -9 "$cached_pid"
while kill -0 "$cached_pid" 2>/dev/null; do sleep 0.01; done
cached_pid="$(start_server "$cached_port")"; pids+=("$cached_pid")
lost="$("$build/bench/bench_server_load" --server "127.0.0.1:$cached_port" --admin-key-file "$work/admin.key" \
  --verify "$work/acknowledged.txt" 2>/dev/null | grep '^lost=' || echo 'lost=? (the read-back failed)')"

a=($(wrk_figures "$work/a.txt")); b1=($(wrk_figures "$work/b1.txt")); b2=($(wrk_figures "$work/b2.txt"))
top=($(bench_figures top50 "$work/c.txt")); writes=($(bench_figures durable "$work/c.txt"))
scores=($(bench_figures score "$work/c.txt"))
mixed=($(bench_figures mixed "$work/c.txt")); signin=($(bench_figures guest "$work/c.txt"))
health=($(bench_figures healthz "$work/c.txt"))

echo
echo "== summary (server on one CPU; $entries weekly entries; 64 connections unless named)"
line "(a)  nginx, static top-50 file" "${a[*]}"
line "(b1) top-50, cached (held reply)" "${b1[*]}"
line "(b2) top-50, uncached (--query-cache 0)" "${b2[*]}"
line "(c)  durable writes (own keys)" "${writes[*]}"
line "(c') durable score writes (own entry)" "${scores[*]}"
line "(d)  90/10 mix: cached top-50 + score writes" "${mixed[*]}"
line "     top-50, cached, same client as (c)/(d)" "${top[*]}"
line "     guest sign-in, 16 connections" "${signin[*]}"
line "     /healthz" "${health[*]}"
echo "     after restart: $lost"
echo
echo "== goals"
awk -v a="${a[0]}" -v b1="${b1[0]}" -v b2="${b2[0]}" -v w="${writes[0]}" -v m="${mixed[0]}" -v mp99="${mixed[2]}" \
    -v t="${top[0]}" -v sw="${scores[0]}" '
  function mark(ok) { return ok ? "met" : "NOT MET" }
  BEGIN {
    printf "uncached top-50 >= 15000/s:              %8.0f/s        %s\n", b2, mark(b2 >= 15000)
    printf "cached top-50 >= 1.2x nginx static:      %8.2fx         %s\n", b1 / a, mark(b1 / a >= 1.2)
    printf "durable writes >= 15000/s (own keys):    %8.0f/s        %s\n", w, mark(w >= 15000)
    printf "durable writes >= 15000/s (score):       %8.0f/s        %s\n", sw, mark(sw >= 15000)
    printf "90/10 mix >= 0.6x pure top-50 reads:     %8.2fx         %s\n", m / t, mark(m / t >= 0.6)
    printf "90/10 mix p99 < 10 ms:                   %8.2f ms       %s\n", mp99, mark(mp99 < 10)
  }'

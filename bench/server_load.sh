#!/usr/bin/env bash
# The backend's load run on loopback: one pockettrio-server on SQLite (pinned to SERVER_CPU,
# default 0) against nginx serving the same top-50 reply as a static file (one worker, pinned
# the same way), the load generators on LOAD_CPUS (default the others). Every figure is wrk's.
# Each round runs every figure once, one after another, and the rounds repeat (ROUNDS, default
# 3): the configurations take turns (A B A B …) so that a change in the machine's load lands on
# all of them, and each ratio is taken within a round and printed as the median with its spread
# (min-max over the rounds).
#   (a)  nginx, the static top-50 file: this machine's ceiling for that reply;
#   (b1) our top-50 weekly query over 100,000 entries, held (the server keeps the reply, current
#        on write: its default);  (b0) /healthz, the HTTP layer alone;
#   (b2) the same query on a second server with --query-cache 0 (a copy of the database, since
#        one process owns a SQLite file): every request walks the index;
#   (c)  durable writes, each to a key of its own; (c') durable score writes (each user
#        overwriting its weekly entry); (d) 90% held top-50 reads and 10% score writes;
#        guest sign-in (16 connections).
# Then open-loop runs (bench_server_open_loop: requests at a fixed rate, latency from when each
# was due) at 50% and 80% of the median maximum of (a), (b1) and (d); then the durability check:
# bench_server_load writes and records what was acknowledged, the server is killed (SIGKILL) and
# started again on the same database, and every acknowledged write is read back ("lost" must
# be 0; the power-cut test, tests/powercut, shows the same for what the OS would lose).
# DURATION (default 5s) is each run's length; ROUNDS; BUILD (a build folder, used without
# rebuilding; unset: build build/release first); PORT_BASE (default 18400) the first of three
# loopback ports.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/server_figures.sh
bench_settings server_load pockettrio-server bench_server_load bench_server_open_loop

server_cpu="${SERVER_CPU:-0}"
last_cpu=$(( $(nproc) - 1 ))
load_cpus="${LOAD_CPUS:-1-$last_cpu}"
port_base="${PORT_BASE:-18400}"
entries=100000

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

# The servers run in the background of command substitutions, so they are not this shell's
# children: wait for each to be gone.
gone() { while kill -0 "$1" 2>/dev/null; do sleep 0.01; done; }

# Starts pockettrio-server; prints its pid. ARGS: PORT DB_FILE [OPTIONS…]
start_server() {
  local port="$1" db="$2"; shift 2
  rm -f "$work/port.$port"
  taskset -c "$server_cpu" "$build/server/pockettrio-server" --listen "127.0.0.1:$port" --port-file "$work/port.$port" \
    --db "sqlite:$db" --admin-key-file "$work/admin.key" "${server_flags[@]}" "$@" >>"$work/server.$port.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 500); do
    if [ -s "$work/port.$port" ]; then echo "$pid"; return 0; fi
    sleep 0.02
  done
  echo "server_load: the server on port $port did not start:" >&2
  cat "$work/server.$port.log" >&2
  exit 1
}

echo "== filling a database with $entries weekly entries"
"$build/bench/bench_server_load" --populate "$work/bench.db" "$entries"
cached_port=$port_base
cached_pid="$(start_server "$cached_port" "$work/bench.db")"; pids+=("$cached_pid")
sign_in_users "$cached_port" 64 "$(cat "$work/admin.key")" "$work/users"
# The uncached server gets a copy with the same users (one process owns a SQLite file).
kill "$cached_pid"; gone "$cached_pid"
cp "$work/bench.db" "$work/uncached.db"

echo "== pockettrio-server and nginx on CPU $server_cpu, load on CPUs $load_cpus; $rounds rounds of $duration runs"
cached_pid="$(start_server "$cached_port" "$work/bench.db")"; pids+=("$cached_pid")
uncached_port=$((port_base + 2))
uncached_pid="$(start_server "$uncached_port" "$work/uncached.db" --query-cache 0)"; pids+=("$uncached_pid")
token="$(sed -n 2p "$work/users" | cut -d' ' -f2)"
path="/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

mkdir -p "$work/nginx/html" "$work/nginx/logs"
curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$cached_port$path" >"$work/nginx/html/top50.json"
echo "   top-50 reply: $(wc -c <"$work/nginx/html/top50.json") bytes"
cmp -s <(curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$uncached_port$path") "$work/nginx/html/top50.json" ||
  { echo "server_load: the uncached reply differs from the held one" >&2; diff <(curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$uncached_port$path" | head -c 600) <(head -c 600 "$work/nginx/html/top50.json") >&2; exit 1; }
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
pids+=($!)
for _ in $(seq 1 250); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/top50.json" && break; sleep 0.02; done

cached="http://127.0.0.1:$cached_port"
for r in $(seq 1 "$rounds"); do
  echo "== round $r of $rounds: (a) (b1) (b0) (b2) (c) (c') (d) sign-in"
  run_wrk "$work/a.$r" 64 "http://127.0.0.1:$nginx_port/top50.json"
  run_wrk "$work/b1.$r" 64 "$cached$path" top "$work/users"
  run_wrk "$work/b0.$r" 64 "$cached/healthz"
  run_wrk "$work/b2.$r" 64 "http://127.0.0.1:$uncached_port$path" top "$work/users"
  run_wrk "$work/c.$r" 64 "$cached" writes "$work/users" "r${r}t"
  run_wrk "$work/cs.$r" 64 "$cached" scores "$work/users"
  run_wrk "$work/d.$r" 64 "$cached" mix "$work/users"
  run_wrk "$work/g.$r" 16 "$cached" signin "$work/users"
done
kill "$uncached_pid"; gone "$uncached_pid"

files() { for r in $(seq 1 "$rounds"); do echo "$work/$1.$r"; done; }
open_loop_requests "$work/nginx.http" /top50.json "$work/users"
open_loop_requests "$work/top.http" top "$work/users"
open_loop_requests "$work/mix.http" mix "$work/users"
echo "== open loop at 50% and 80% of each median maximum"
{
  open_loop "(a)  nginx, static top-50 file" "$nginx_port" "$work/nginx.http" "$(median_rps $(files a))"
  open_loop "(b1) top-50, held reply" "$cached_port" "$work/top.http" "$(median_rps $(files b1))"
  open_loop "(d)  90/10 mix" "$cached_port" "$work/mix.http" "$(median_rps $(files d))" 64
} >"$work/open.txt"

echo "== durability: bench_server_load writes, SIGKILL, start again, read every acknowledged write back"
taskset -c "$load_cpus" "$build/bench/bench_server_load" --server "127.0.0.1:$cached_port" \
  --admin-key-file "$work/admin.key" --acknowledged "$work/acknowledged.txt" \
  --benchmark_filter='durable|score|mixed' >/dev/null 2>&1
kill -9 "$cached_pid"; gone "$cached_pid"
cached_pid="$(start_server "$cached_port" "$work/bench.db")"; pids+=("$cached_pid")
lost="$("$build/bench/bench_server_load" --server "127.0.0.1:$cached_port" --admin-key-file "$work/admin.key" \
  --verify "$work/acknowledged.txt" 2>/dev/null | grep '^lost=' || echo 'lost=? (the read-back failed)')"

echo
echo "== summary: wrk, 4 threads, 64 connections unless named; server on one CPU; $entries weekly entries;"
echo "   median of $rounds interleaved rounds of $duration [min-max]"
figure_line "(a)  nginx, static top-50 file" $(files a)
figure_line "(b1) top-50, held reply" $(files b1)
figure_line "(b0) /healthz" $(files b0)
figure_line "(b2) top-50, uncached (--query-cache 0)" $(files b2)
figure_line "(c)  durable writes (own keys)" $(files c)
figure_line "(c') durable score writes (own entry)" $(files cs)
figure_line "(d)  90/10 mix: held top-50 + score writes" $(files d)
figure_line "     guest sign-in, 16 connections" $(files g)
echo
echo "== open loop (bench_server_open_loop, 64 connections, $duration at a fixed rate; latency from when each request was due)"
cat "$work/open.txt"
echo
echo "== durability: $lost"
echo
echo "== goals (ratios within each round: median [min-max])"
ratio_goal "cached top-50 >= 1.2x nginx static" 1.2 "$(ratio_spread "$work/b1.%d" "$work/a.%d")"
ratio_goal "  (ceiling) /healthz against nginx static" 1.2 "$(ratio_spread "$work/b0.%d" "$work/a.%d")"
ratio_goal "90/10 mix >= 0.6x held top-50 reads" 0.6 "$(ratio_spread "$work/d.%d" "$work/b1.%d")"
awk -v b2="$(median_rps $(files b2))" -v w="$(median_rps $(files c))" -v sw="$(median_rps $(files cs))" \
    -v mp99="$(for f in $(files d); do wrk_figures "$f" | cut -d' ' -f3; done | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" '
  function mark(ok) { return ok ? "met" : "NOT MET" }
  BEGIN {
    printf "%-52s %8.0f/s  %s\n", "uncached top-50 >= 15000/s", b2, mark(b2 >= 15000)
    printf "%-52s %8.0f/s  %s\n", "durable writes >= 15000/s (own keys)", w, mark(w >= 15000)
    printf "%-52s %8.0f/s  %s\n", "durable writes >= 15000/s (score)", sw, mark(sw >= 15000)
    printf "%-52s %8.2f ms %s\n", "90/10 mix p99 < 10 ms (closed loop, median round)", mp99, mark(mp99 < 10)
  }'

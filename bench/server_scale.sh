#!/usr/bin/env bash
# The backend past one process, in one run on loopback: the same load on
#   sqlite  one pockettrio-server on a SQLite file;
#   pg      one pockettrio-server on PostgreSQL (a throw-away cluster, scripts/pg-cluster);
#   pg-ha1  that one process behind HAProxy (what the proxy alone costs);
#   pg-ha2  two processes behind HAProxy on one PostgreSQL database.
# Each server process has one CPU of its own (SERVER_CPUS, default 0,1), PostgreSQL PG_CPUS
# (default 2-5), HAProxy one thread on each of HAPROXY_CPUS (default 6,7), the load generators
# the rest (LOAD_CPUS).
# For each: the top-50 weekly query over 100,000 entries uncached (--query-cache 0, wrk), then
# bench_server_load on servers with their held replies (top-50 cached, durable writes to own
# keys, durable score writes, the 90/10 mix, guest sign-in, /healthz); then every server is
# killed (SIGKILL), one started again, and every acknowledged write read back ("lost" must be 0).
# DURATION (default 10s) is each wrk run's length; PORT_BASE (default 19400) the first port.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/release}"
duration="${DURATION:-10s}"
server_cpus="${SERVER_CPUS:-0,1}"
pg_cpus="${PG_CPUS:-2-5}"
haproxy_cpus="${HAPROXY_CPUS:-6,7}"
last_cpu=$(( $(nproc) - 1 ))
load_cpus="${LOAD_CPUS:-8-$last_cpu}"
port_base="${PORT_BASE:-19400}"
entries=100000
cpu1="${server_cpus%%,*}"
cpu2="${server_cpus##*,}"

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
  scripts/pg-cluster stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT
head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/admin.key"

echo "== PostgreSQL on CPUs $pg_cpus"
taskset -c "$pg_cpus" scripts/pg-cluster start "$work/pg"
cluster="$(cat "$work/pg")"
pg_base="${cluster%/*}"
psql -q "$cluster" -c "CREATE DATABASE bench"

# Starts pockettrio-server; prints its pid. ARGS: CPU PORT DB [OPTIONS…]
start_server() {
  local cpu="$1" port="$2" db="$3"; shift 3
  rm -f "$work/port.$port"
  taskset -c "$cpu" "$build/server/pockettrio-server" --listen "127.0.0.1:$port" --port-file "$work/port.$port" \
    --db "$db" --admin-key-file "$work/admin.key" "$@" >>"$work/server.$port.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 1500); do
    if [ -s "$work/port.$port" ]; then echo "$pid"; return 0; fi
    sleep 0.02
  done
  echo "server_scale: the server on port $port did not start:" >&2
  cat "$work/server.$port.log" >&2
  exit 1
}

start_haproxy() {  # PORT BACKEND_PORT…
  local port="$1"; shift
  {
    echo "global"
    echo "  maxconn 8000"
    # One thread per CPU it has: one thread alone copies fewer held top-50 replies than two
    # server processes answer.
    local cpus=(${haproxy_cpus//,/ }) t=0
    echo "  nbthread ${#cpus[@]}"
    for cpu in "${cpus[@]}"; do t=$((t + 1)); echo "  cpu-map 1/$t $cpu"; done
    echo "defaults"
    echo "  mode http"
    echo "  timeout connect 5s"
    echo "  timeout client 60s"
    echo "  timeout server 60s"
    echo "frontend api"
    echo "  bind 127.0.0.1:$port"
    echo "  default_backend servers"
    echo "backend servers"
    echo "  balance roundrobin"
    local n=0
    for backend in "$@"; do n=$((n + 1)); echo "  server s$n 127.0.0.1:$backend"; done
  } >"$work/haproxy.$port.cfg"
  taskset -c "$haproxy_cpus" haproxy -f "$work/haproxy.$port.cfg" -db >"$work/haproxy.$port.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 250); do curl -s -o /dev/null "http://127.0.0.1:$port/healthz" && break; sleep 0.02; done
  echo "$pid"
}

source bench/server_figures.sh

uncached() {  # LABEL PORT
  local token
  token="$(curl -s -X POST -d '' "http://127.0.0.1:$2/v1/auth/guest" | grep -o '"idToken":"[0-9a-f]*"' | cut -d'"' -f4)"
  taskset -c "$load_cpus" wrk -t4 -c64 -d"$duration" --latency -H "Authorization: Bearer $token" \
    "http://127.0.0.1:$2/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50" >"$work/$1.uncached.txt"
}

suite() {  # LABEL PORT
  echo "== $1: bench_server_load through port $2"
  taskset -c "$load_cpus" "$build/bench/bench_server_load" --server "127.0.0.1:$2" \
    --admin-key-file "$work/admin.key" --acknowledged "$work/$1.ack" >"$work/$1.txt" 2>/dev/null
  grep -E '^(healthz|top50|durable|score|mixed|guest)' "$work/$1.txt" || true
}

verify() {  # LABEL CPU PORT DB
  local pid lost
  pid="$(start_server "$2" "$3" "$4")"; pids+=("$pid")
  lost="$("$build/bench/bench_server_load" --server "127.0.0.1:$3" --admin-key-file "$work/admin.key" \
    --verify "$work/$1.ack" 2>/dev/null | grep '^lost=' || echo 'lost=? (the read-back failed)')"
  echo "$lost" >"$work/$1.lost"
  term "$pid"
}

# The servers run in the background of command substitutions, so they are not this shell's
# children: wait for each to be gone.
gone() { while kill -0 "$1" 2>/dev/null; do sleep 0.01; done; }
kill9() { for pid in "$@"; do kill -9 "$pid" 2>/dev/null || true; gone "$pid"; done; }
term() { kill "$1" 2>/dev/null || true; gone "$1"; }

echo "== filling SQLite and PostgreSQL with $entries weekly entries each"
"$build/bench/bench_server_load" --populate "$work/bench.db" "$entries"
"$build/bench/bench_server_load" --populate "$pg_base/bench" "$entries"
psql -q "$pg_base/bench" -c "VACUUM ANALYZE"
# Each configuration gets the same start: a copy of the filled database.
cp "$work/bench.db" "$work/bench0.db"
for db in pg pgha1 pgha2; do psql -q "$cluster" -c "CREATE DATABASE $db TEMPLATE bench"; done

p=$port_base
# --- SQLite, one process
echo "== sqlite: one process on CPU $cpu1"
u="$(start_server "$cpu1" $((p + 1)) "sqlite:$work/bench.db" --query-cache 0)"; pids+=("$u")
uncached sqlite $((p + 1)); term "$u"
s="$(start_server "$cpu1" "$p" "sqlite:$work/bench.db")"; pids+=("$s")
suite sqlite "$p"; kill9 "$s"; verify sqlite "$cpu1" "$p" "sqlite:$work/bench.db"

# --- PostgreSQL, one process
p=$((port_base + 10))
echo "== pg: one process on CPU $cpu1"
u="$(start_server "$cpu1" $((p + 1)) "$pg_base/pg" --query-cache 0)"; pids+=("$u")
uncached pg $((p + 1)); term "$u"
s="$(start_server "$cpu1" "$p" "$pg_base/pg")"; pids+=("$s")
suite pg "$p"; kill9 "$s"; verify pg "$cpu1" "$p" "$pg_base/pg"

# --- PostgreSQL, one and two processes behind HAProxy: first uncached, then with held replies
behind_haproxy() {  # LABEL PORT DB PROCESSES
  local label="$1" p="$2" db="$3" n="$4" servers=() ports=() h cpu
  for cache in "--query-cache 0" ""; do
    servers=(); ports=()
    for i in $(seq 1 "$n"); do
      cpu="$cpu1"; [ "$i" = 2 ] && cpu="$cpu2"
      # shellcheck disable=SC2086
      servers+=("$(start_server "$cpu" $((p + i)) "$db" $cache)"); ports+=($((p + i)))
    done
    pids+=("${servers[@]}")
    h="$(start_haproxy "$p" "${ports[@]}")"; pids+=("$h")
    if [ -n "$cache" ]; then
      uncached "$label" "$p"
      for pid in "${servers[@]}" "$h"; do term "$pid"; done
    else
      suite "$label" "$p"
      kill9 "${servers[@]}" "$h"
    fi
  done
  verify "$label" "$cpu1" $((p + 1)) "$db"
}
echo "== pg-ha1: one process behind HAProxy (CPUs $haproxy_cpus)"
behind_haproxy pgha1 $((port_base + 20)) "$pg_base/pgha1" 1
echo "== pg-ha2: two processes (CPUs $cpu1 and $cpu2) behind HAProxy"
behind_haproxy pgha2 $((port_base + 30)) "$pg_base/pgha2" 2

echo
echo "== summary (each server process on one CPU; PostgreSQL on CPUs $pg_cpus; 100,000 weekly entries; 64 connections)"
printf "%-46s %14s %14s %14s %14s\n" "" "sqlite" "pg" "pg-ha1" "pg-ha2"
row() {  # LABEL KIND NAME
  local cells=() f
  for c in sqlite pg pgha1 pgha2; do
    if [ "$2" = wrk ]; then f=($(wrk_figures "$work/$c.uncached.txt")); else f=($(bench_figures "$3" "$work/$c.txt")); fi
    cells+=("${f[0]}/s ${f[2]}ms")
    eval "r_${c}_$4=${f[0]} p_${c}_$4=${f[2]}"
  done
  printf "%-46s %14s %14s %14s %14s\n" "$1" "${cells[@]}"
}
row "top-50, uncached (req/s, p99)" wrk - unc
row "top-50, held replies" bench top50 top
row "durable writes (own keys)" bench durable dw
row "durable score writes" bench score sw
row "90/10 mix (held top-50 + score writes)" bench mixed mix
row "guest sign-in (16 connections)" bench guest gs
row "/healthz" bench healthz hz
printf "%-46s %14s %14s %14s %14s\n" "after SIGKILL and restart" "$(cat "$work/sqlite.lost")" "$(cat "$work/pg.lost")" \
  "$(cat "$work/pgha1.lost")" "$(cat "$work/pgha2.lost")"
echo
echo "== goals"
awk -v sm="$r_sqlite_mix" -v pm="$r_pg_mix" -v sd="$r_sqlite_dw" -v pd="$r_pg_dw" -v ss="$r_sqlite_sw" -v ps="$r_pg_sw" \
    -v pp="$p_pg_mix" -v h1="$r_pgha1_mix" -v h2="$r_pgha2_mix" -v hp="$p_pgha2_mix" -v one="$r_pg_mix" '
  function mark(ok) { return ok ? "met" : "NOT MET" }
  BEGIN {
    printf "PostgreSQL >= 0.7x SQLite, 90/10 mix:          %6.2fx   %s\n", pm / sm, mark(pm / sm >= 0.7)
    printf "PostgreSQL >= 0.7x SQLite, durable writes:     %6.2fx   %s\n", pd / sd, mark(pd / sd >= 0.7)
    printf "PostgreSQL >= 0.7x SQLite, durable score:      %6.2fx   %s\n", ps / ss, mark(ps / ss >= 0.7)
    printf "mixed p99 < 10 ms at 64 connections (pg):      %6.2f ms %s\n", pp, mark(pp < 10)
    printf "mixed p99 < 10 ms at 64 connections (pg-ha2):  %6.2f ms %s\n", hp, mark(hp < 10)
    printf "two processes >= 1.7x one, mix (vs pg-ha1):    %6.2fx   %s\n", h2 / h1, mark(h2 / h1 >= 1.7)
    printf "two processes >= 1.7x one, mix (vs pg direct): %6.2fx   %s\n", h2 / one, mark(h2 / one >= 1.7)
  }'

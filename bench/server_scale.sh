#!/usr/bin/env bash
# The backend past one process, on loopback, the same load on four configurations:
#   sqlite  one pockettrio-server on a SQLite file;
#   pg      one pockettrio-server on PostgreSQL (a throw-away cluster, scripts/pg-cluster);
#   pgha1   that one process behind HAProxy (what the proxy alone costs);
#   pgha2   two processes behind HAProxy on one PostgreSQL database.
# Each server process has one CPU of its own (SERVER_CPUS, default 0,1), PostgreSQL PG_CPUS
# (default 2-5), HAProxy one thread on each of HAPROXY_CPUS (default 6,7), the load generators
# the rest (LOAD_CPUS). Every figure is wrk's (bench/server_wrk.lua for the writes and the mix).
# A round runs each configuration in turn (sqlite pg pgha1 pgha2, then again: ROUNDS, default
# 3), each started fresh on its own database: the top-50 weekly query over 100,000 entries
# uncached (--query-cache 0), then with held replies the top-50, durable writes to own keys,
# durable score writes, the 90/10 mix (with the CPU each part used and how long the servers and
# HAProxy waited for a CPU), the mix at 256 connections, guest sign-in and /healthz. Ratios are taken within a
# round and printed as the median with its spread (min-max over the rounds). Then, for each
# configuration, open-loop runs of the mix (bench_server_open_loop, requests at a fixed rate,
# latency from when each was due) at 50% and 80% of its median maximum, and the durability
# check: bench_server_load writes and records what was acknowledged, every server is killed
# (SIGKILL), one started again, and every acknowledged write read back ("lost" must be 0).
# DURATION (default 5s) is each run's length; ROUNDS; BUILD (a build folder, used without
# rebuilding; unset: build build/release first); PORT_BASE (default 19400) the first port.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/server_figures.sh
bench_settings server_scale pockettrio-server bench_server_load bench_server_open_loop

server_cpus="${SERVER_CPUS:-0,1}"
pg_cpus="${PG_CPUS:-2-5}"
haproxy_cpus="${HAPROXY_CPUS:-6,7}"
last_cpu=$(( $(nproc) - 1 ))
load_cpus="${LOAD_CPUS:-8-$last_cpu}"
port_base="${PORT_BASE:-19400}"
entries=100000
cpu1="${server_cpus%%,*}"
cpu2="${server_cpus##*,}"
command -v haproxy >/dev/null || { echo "server_scale: haproxy is missing (scripts/setup --bench installs it)" >&2; exit 1; }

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
    --db "$db" --admin-key-file "$work/admin.key" "${server_flags[@]}" "$@" >>"$work/server.$port.log" 2>&1 &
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


# The servers run in the background of command substitutions, so they are not this shell's
# children: wait for each to be gone.
gone() { while kill -0 "$1" 2>/dev/null; do sleep 0.01; done; }
kill9() { for pid in "$@"; do kill -9 "$pid" 2>/dev/null || true; gone "$pid"; done; }
term() { for pid in "$@"; do kill "$pid" 2>/dev/null || true; gone "$pid"; done; }

echo "== filling SQLite and PostgreSQL with $entries weekly entries each"
"$build/bench/bench_server_load" --populate "$work/bench.db" "$entries"
"$build/bench/bench_server_load" --populate "$pg_base/bench" "$entries"
psql -q "$pg_base/bench" -c "VACUUM ANALYZE"
# Each configuration starts from the same data: a database of its own, a copy of the filled one.
for db in pg pgha1 pgha2; do psql -q "$cluster" -c "CREATE DATABASE $db TEMPLATE bench"; done

configurations=(sqlite pg pgha1 pgha2)
postmaster="$(head -1 "$(cat "$work/pg.dir")/data/postmaster.pid")"
path="/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"

# A configuration's database, first port (HAProxy's; the servers' follow) and process count.
conf() {  # LABEL; sets db, p, n
  n=1
  case "$1" in
    sqlite) db="sqlite:$work/bench.db"; p=$port_base ;;
    pg) db="$pg_base/pg"; p=$((port_base + 10)) ;;
    pgha1) db="$pg_base/pgha1"; p=$((port_base + 20)) ;;
    pgha2) db="$pg_base/pgha2"; p=$((port_base + 30)); n=2 ;;
  esac
}

# Starts a configuration's servers, and HAProxy in front of them for pgha*; sets `front` (the
# port to load), `servers` and `proxy` (their pids) and `running` (all of them).
# ARGS: LABEL [SERVER OPTIONS…]
up() {
  local label="$1" cpu ports=() i
  shift
  conf "$label"
  servers=(); proxy=()
  for i in $(seq 1 "$n"); do
    cpu="$cpu1"; [ "$i" = 2 ] && cpu="$cpu2"
    servers+=("$(start_server "$cpu" $((p + i)) "$db" "$@")"); ports+=($((p + i)))
  done
  front="${ports[0]}"
  if [[ "$label" == pgha* ]]; then
    proxy=("$(start_haproxy "$p" "${ports[@]}")"); front=$p
  fi
  running=("${servers[@]}" "${proxy[@]}")
  pids+=("${running[@]}")
}

for r in $(seq 1 "$rounds"); do
  for c in "${configurations[@]}"; do
    echo "== round $r of $rounds: $c"
    up "$c" --query-cache 0
    # As many users as connections: each of a wrk thread's connections can write for a user of its own.
    [ -s "$work/$c.users" ] || sign_in_users "$front" 256 "$(cat "$work/admin.key")" "$work/$c.users"
    run_wrk "$work/$c.unc.$r" 64 "http://127.0.0.1:$front$path" top "$work/$c.users"
    term "${running[@]}"
    up "$c"
    url="http://127.0.0.1:$front"
    run_wrk "$work/$c.top.$r" 64 "$url$path" top "$work/$c.users"
    run_wrk "$work/$c.dw.$r" 64 "$url" writes "$work/$c.users" "r${r}t"
    run_wrk "$work/$c.sw.$r" 64 "$url" scores "$work/$c.users"
    # Where the CPU goes during the mix: the servers, PostgreSQL, HAProxy and wrk itself.
    # and how long the servers' threads waited for a CPU (runnable, not running).
    before=("$(cpu_ticks "${servers[@]}")" "$(cpu_ticks "$postmaster")" "$(cpu_ticks "${proxy[@]}")" "$(wait_ns "${servers[@]}")" "$(wait_ns "${proxy[@]}")")
    TIMEFORMAT="%U %S"
    { time run_wrk "$work/$c.mix.$r" 64 "$url" mix "$work/$c.users"; } 2>"$work/$c.mixwrk.$r"
    after=("$(cpu_ticks "${servers[@]}")" "$(cpu_ticks "$postmaster")" "$(cpu_ticks "${proxy[@]}")" "$(wait_ns "${servers[@]}")" "$(wait_ns "${proxy[@]}")")
    awk -v s="$((after[0] - before[0]))" -v g="$((after[1] - before[1]))" -v h="$((after[2] - before[2]))" \
        -v w="$((after[3] - before[3]))" -v x="$((after[4] - before[4]))" -v t="$(getconf CLK_TCK)" -v d="$seconds" \
        '{ printf "%.2f %.2f %.2f %.2f %.2f %.2f\n", s / t / d, g / t / d, h / t / d, ($1 + $2) / d, w / 1e9 / d, x / 1e9 / d }' \
        "$work/$c.mixwrk.$r" >"$work/$c.mixcpu.$r"
    # The same mix with four times the connections: enough requests in flight that the
    # durable writes' commit wait no longer bounds it, so it measures what the processes can do.
    run_wrk "$work/$c.mix256.$r" 256 "$url" mix "$work/$c.users"
    run_wrk "$work/$c.gs.$r" 16 "$url" signin "$work/$c.users"
    run_wrk "$work/$c.hz.$r" 64 "$url/healthz"
    term "${running[@]}"
  done
done

files() { for r in $(seq 1 "$rounds"); do echo "$work/$1.$r"; done; }
for c in "${configurations[@]}"; do
  echo "== $c: open loop of the mix at 50% and 80% of its maximum; durability after SIGKILL"
  up "$c"
  open_loop_requests "$work/$c.mix.http" mix "$work/$c.users"
  open_loop "$c" "$front" "$work/$c.mix.http" "$(median_rps $(files "$c.mix"))" 256 >>"$work/open.txt"
  taskset -c "$load_cpus" "$build/bench/bench_server_load" --server "127.0.0.1:$front" \
    --admin-key-file "$work/admin.key" --acknowledged "$work/$c.ack" --benchmark_filter='durable|score|mixed' \
    >/dev/null 2>&1
  kill9 "${running[@]}"
  conf "$c"
  pid="$(start_server "$cpu1" $((p + 1)) "$db")"; pids+=("$pid")
  "$build/bench/bench_server_load" --server "127.0.0.1:$((p + 1))" --admin-key-file "$work/admin.key" \
    --verify "$work/$c.ack" 2>/dev/null | grep '^lost=' >"$work/$c.lost" || echo 'lost=? (the read-back failed)' >"$work/$c.lost"
  term "$pid"
done

echo
echo "== summary: wrk, 4 threads, 64 connections unless named; each server process on one CPU;"
echo "   PostgreSQL on CPUs $pg_cpus; $entries weekly entries; median req/s of $rounds interleaved rounds of $duration [min-max]"
printf "%-40s" ""; for c in "${configurations[@]}"; do printf " %21s" "$c"; done; echo
row() {  # LABEL FIGURE
  local cells=() s
  printf "%-40s" "$1"
  for c in "${configurations[@]}"; do
    local rps=()
    for f in $(files "$c.$2"); do rps+=("$(wrk_figures "$f" | cut -d' ' -f1)"); done
    s=($(spread "${rps[@]}"))
    printf " %21s" "$(printf "%.0f [%.0f-%.0f]" "${s[@]}")"
  done
  echo
}
row "top-50, uncached (--query-cache 0)" unc
row "top-50, held replies" top
row "durable writes (own keys)" dw
row "durable score writes" sw
row "90/10 mix (held top-50 + score writes)" mix
row "90/10 mix, 256 connections" mix256
row "guest sign-in (16 connections)" gs
row "/healthz" hz
echo
echo "   p99 in ms, median of the rounds (closed loop)"
p99row() {  # LABEL FIGURE
  printf "%-40s" "$1"
  for c in "${configurations[@]}"; do
    local p=()
    for f in $(files "$c.$2"); do p+=("$(wrk_figures "$f" | cut -d' ' -f3)"); done
    printf " %21s" "$(spread "${p[@]}" | cut -d' ' -f1)"
  done
  echo
}
p99row "top-50, uncached" unc
p99row "top-50, held replies" top
p99row "durable writes (own keys)" dw
p99row "durable score writes" sw
p99row "90/10 mix" mix
bad=0
for c in "${configurations[@]}"; do
  for k in unc top dw sw mix mix256 gs hz; do for f in $(files "$c.$k"); do bad=$((bad + $(wrk_figures "$f" | cut -d' ' -f4))); done; done
done
[ "$bad" = 0 ] || echo "   FAILED: $bad requests not answered 2xx"
printf "%-40s" "after SIGKILL and restart"; for c in "${configurations[@]}"; do printf " %21s" "$(cut -d' ' -f1,3 "$work/$c.lost")"; done; echo
echo
echo "   during the mix, median of the rounds, CPU-seconds per second used by: the servers, PostgreSQL,"
echo "   HAProxy, wrk; then seconds per second the servers' and HAProxy's threads waited for a CPU (summed)"
printf "%-40s" ""
for c in "${configurations[@]}"; do
  cols=()
  for i in 1 2 3 4 5 6; do
    v=(); for f in $(files "$c.mixcpu"); do v+=("$(cut -d' ' -f$i "$f")"); done
    cols+=("$(spread "${v[@]}" | cut -d' ' -f1)")
  done
  printf " %27s" "${cols[*]}"
done
echo
echo
echo "== open loop of the 90/10 mix (bench_server_open_loop, 256 connections, one per user, $duration at a fixed rate)"
cat "$work/open.txt"
echo
echo "== goals (ratios within each round: median [min-max])"
ratio_goal "PostgreSQL >= 0.7x SQLite, 90/10 mix" 0.7 "$(ratio_spread "$work/pg.mix.%d" "$work/sqlite.mix.%d")"
ratio_goal "PostgreSQL >= 0.7x SQLite, durable writes" 0.7 "$(ratio_spread "$work/pg.dw.%d" "$work/sqlite.dw.%d")"
ratio_goal "PostgreSQL >= 0.7x SQLite, durable score writes" 0.7 "$(ratio_spread "$work/pg.sw.%d" "$work/sqlite.sw.%d")"
ratio_goal "two processes >= 1.7x one, mix (both behind HAProxy)" 1.7 "$(ratio_spread "$work/pgha2.mix.%d" "$work/pgha1.mix.%d")"
ratio_goal "  the same at 256 connections" 1.7 "$(ratio_spread "$work/pgha2.mix256.%d" "$work/pgha1.mix256.%d")"
ratio_goal "  two against one without the proxy, mix" 1.7 "$(ratio_spread "$work/pgha2.mix.%d" "$work/pg.mix.%d")"
ratio_goal "  two against one behind HAProxy, held top-50" 1.7 "$(ratio_spread "$work/pgha2.top.%d" "$work/pgha1.top.%d")"
ratio_goal "  two against one behind HAProxy, /healthz" 1.7 "$(ratio_spread "$work/pgha2.hz.%d" "$work/pgha1.hz.%d")"
for c in pg pgha2; do
  p=()
  for f in $(files "$c.mix"); do p+=("$(wrk_figures "$f" | cut -d' ' -f3)"); done
  awk -v c="$c" -v s="$(spread "${p[@]}")" 'BEGIN { split(s, v, " ");
    printf "%-52s %5.2f ms [%.2f-%.2f]  %s\n", "mixed p99 < 10 ms at 64 connections (" c ", closed loop)", v[1], v[2], v[3], (v[1] < 10 ? "met" : "NOT MET") }'
done

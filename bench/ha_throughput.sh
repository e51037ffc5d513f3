#!/usr/bin/env bash
# Throughput of the HA cluster against one PostgreSQL, on loopback, the same way for each:
#   single  one PostgreSQL node run by Patroni (NODES=1), HAProxy, two servers;
#   async   two nodes, the standby asynchronous;
#   sync    two nodes, the standby synchronous (the HA cluster as deployed).
# Each is scripts/ha-cluster started fresh, two pockettrio-server processes behind HAProxy, 64
# guests signed in; then wrk (bench/server_wrk.lua, 64 connections) runs the 90/10 mix (held
# top-50 reads and score writes) and the score writes alone. The configurations take turns
# (ROUNDS, default 3), so that a ratio is taken within a round: its median and min-max are
# printed. DURATION (default 5s) each run; BUILD as the other server scripts; PORT_BASE as
# scripts/ha-cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/server_figures.sh
bench_settings ha_throughput pockettrio-server
load_cpus="0-$(($(nproc) - 1))"
work="$(mktemp -d /tmp/pt-hatp.XXXXXX)"
chmod 755 "$work"
cluster="$work/cluster"
cleanup() { scripts/ha-cluster stop "$cluster" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
configs=(single async sync)
for r in $(seq 1 "$rounds"); do
  for c in "${configs[@]}"; do
    echo "== round $r: $c"
    case "$c" in
      single) NODES=1 SYNCHRONOUS=true BUILD="$build" scripts/ha-cluster start "$cluster" >"$work/$c.$r.start" ;;
      async) NODES=2 SYNCHRONOUS=false BUILD="$build" scripts/ha-cluster start "$cluster" >"$work/$c.$r.start" ;;
      sync) NODES=2 SYNCHRONOUS=true BUILD="$build" scripts/ha-cluster start "$cluster" >"$work/$c.$r.start" ;;
    esac
    source "$cluster/env"
    url="$API"
    sign_in_users "${API##*:}" 64 "$(cat "$ADMIN_KEY_FILE")" "$work/$c.users"
    run_wrk "$work/$c.mix.$r" 64 "$url" mix "$work/$c.users"
    run_wrk "$work/$c.sw.$r" 64 "$url" scores "$work/$c.users"
    scripts/ha-cluster stop "$cluster"
  done
done
echo "== $rounds rounds of $duration, 64 connections, two servers behind HAProxy (median req/s [min-max])"
for c in "${configs[@]}"; do
  figure_line "$c: 90/10 mix" $(printf "$work/$c.mix.%d " $(seq 1 "$rounds"))
  figure_line "$c: score writes" $(printf "$work/$c.sw.%d " $(seq 1 "$rounds"))
done
ratio() {  # LABEL SPREAD
  set -- "$1" $2
  printf "%-46s %5.2fx [%.2f-%.2f]\n" "$1" "$2" "$3" "$4"
}
ratio "sync / single, 90/10 mix" "$(ratio_spread "$work/sync.mix.%d" "$work/single.mix.%d")"
ratio "sync / single, score writes" "$(ratio_spread "$work/sync.sw.%d" "$work/single.sw.%d")"
ratio "async / single, score writes" "$(ratio_spread "$work/async.sw.%d" "$work/single.sw.%d")"
ratio "sync / async, score writes" "$(ratio_spread "$work/sync.sw.%d" "$work/async.sw.%d")"

#!/usr/bin/env bash
# Failover under load, on loopback: scripts/ha-cluster starts the cluster (three etcd members,
# two PostgreSQL nodes run by Patroni, HAProxy, two servers); bench_server_failover_load signs
# in twice USERS (default 32) players who write scores and coin records through HAProxy (the
# first USERS until a second after the failure, the others for SECONDS_LOAD, default 45);
# after KILL_AT seconds (default 10) the primary is failed:
#   ROUND=postgres  (default) its PostgreSQL is killed with SIGKILL;
#   ROUND=machine   its Patroni and PostgreSQL are killed together (the machine cut off);
#   ROUND=switchover  a planned move of the primary to the standby (patronictl switchover).
# Then every player's last acknowledged score and coin record is read back through HAProxy
# from whichever node is primary: acknowledged / lost / the longest time no write was
# acknowledged. SYNCHRONOUS=false runs the same on an asynchronous standby. BUILD (default
# build/release, not rebuilt); PORT_BASE as scripts/ha-cluster. Everything is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
round="${ROUND:-postgres}"
seconds="${SECONDS_LOAD:-45}"
kill_at="${KILL_AT:-10}"
users="${USERS:-32}"
[ -x "$build/bench/bench_server_failover_load" ] || { echo "ha_failover: build bench_server_failover_load first" >&2; exit 1; }
work="$(mktemp -d /tmp/pt-ha.XXXXXX)"
chmod 755 "$work"  # Patroni runs as another user when this runs as root
cleanup() { scripts/ha-cluster stop "$work/cluster" || true; rm -rf "$work"; }
trap cleanup EXIT
BUILD="$build" scripts/ha-cluster start "$work/cluster"
source "$work/cluster/env"
api="${API#http://}"

primary() {  # prints the number of the node whose Patroni answers /primary
  local i url
  for i in $(seq 1 "$NODES"); do
    url="NODE${i}_REST"
    if curl -sf -o /dev/null "${!url}/primary"; then echo "$i"; return 0; fi
  done
  return 1
}

echo "== load: 2 x $users players; the first stop writing 1s after the primary fails at ${kill_at}s, the others write for ${seconds}s ($round)"
# Each write overwrites the player's record, so a later write would hide the loss of an earlier
# one: the players who stop just after the failure show whether what was acknowledged before
# it survived; those who go on show how long no write was acknowledged.
"$build/bench/bench_server_failover_load" --server "$api" --users "$users" --seconds $((kill_at + 1)) \
  --acknowledged "$work/before" >"$work/before.txt" 2>"$work/before.err" &
before=$!
"$build/bench/bench_server_failover_load" --server "$api" --users "$users" --seconds "$seconds" \
  --acknowledged "$work/acknowledged" >"$work/load.txt" 2>"$work/load.err" &
load=$!
sleep "$kill_at"
old="$(primary)"
data="NODE${old}_DATA"
postmaster="$(head -1 "${!data}/postmaster.pid")"
case "$round" in
  postgres) kill -9 "$postmaster" ;;
  machine) kill -9 "$(cat "$work/cluster/pids/patroni.$old")" "$postmaster" ;;
  switchover)
    other=$((old % NODES + 1))
    patronictl -c "$work/cluster/node1/patroni.yml" switchover --leader "node$old" --candidate "node$other" --force \
      >"$work/switchover.log" 2>&1 || cat "$work/switchover.log" >&2
    ;;
  *) echo "ha_failover: unknown ROUND $round" >&2; exit 2 ;;
esac
echo "== node$old (primary) failed at $(date -u +%T)"
wait "$before" "$load" || true
echo "== primary now node$(primary || echo '?') (was node$old)"
echo "players who stopped after the failure: $(cat "$work/before.txt")"
echo "players who wrote throughout:           $(cat "$work/load.txt")"
grep -v '^$' "$work/load.err" | sort | uniq -c | sort -rn | head -5 || true
patronictl -c "$work/cluster/node1/patroni.yml" list 2>/dev/null || true
echo "== reading back every player's last acknowledged score and coin record"
echo "  stopped after the failure: $("$build/bench/bench_server_failover_load" --server "$api" --verify "$work/before" || true)"
echo "  wrote throughout:          $("$build/bench/bench_server_failover_load" --server "$api" --verify "$work/acknowledged" || true)"
for i in $(seq 1 "$SERVERS"); do
  echo "server $i: $(grep -c "event=write_failed" "$work/cluster/server.$i.log" || true) write_failed lines"
done

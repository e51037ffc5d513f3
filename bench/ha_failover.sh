#!/usr/bin/env bash
# Failover under load, on loopback: scripts/ha-cluster starts the cluster (three etcd members,
# two PostgreSQL nodes run by Patroni, HAProxy, two servers); bench_server_failover_load signs
# in twice USERS (default 32) players who write scores and coin records through HAProxy (the
# first USERS until a second after the failure, the others for SECONDS_LOAD, default 45);
# after KILL_AT seconds (default 10) the primary is failed:
#   ROUND=postgres  (default) its PostgreSQL is killed with SIGKILL;
#   ROUND=machine   its Patroni and PostgreSQL are killed together (the machine cut off), and
#                   its Patroni is started again once the load is over, so that it rejoins;
#   ROUND=switchover  a planned move of the primary to the standby (patronictl switchover).
# Every write carries a number of its own, and a trigger keeps each committed score and coin
# record in a table of its own (load_writes, in the same transaction as the write). Once every
# node streams from the primary and has replayed all of it, every acknowledged write is looked
# up on every node, the new primary and the old one that rejoined: lost=N of M. Also every
# player's last record is read back through the API, and the longest time no write was
# acknowledged is reported.
# SYNCHRONOUS=false runs the same on an asynchronous standby whose WAL receiver is stopped
# (SIGSTOP) LAG seconds (default 3) before the failure and killed with it: acknowledged writes
# are lost, and this round shows the read-back sees it. Patroni's timings: TTL, LOOP_WAIT,
# RETRY_TIMEOUT as scripts/ha-cluster. BUILD (default build/release, not rebuilt); PORT_BASE as
# scripts/ha-cluster. Exits 1 when a synchronous round lost an acknowledged write or a node did
# not rejoin. Everything is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
round="${ROUND:-postgres}"
seconds="${SECONDS_LOAD:-45}"
kill_at="${KILL_AT:-10}"
users="${USERS:-32}"
synchronous="${SYNCHRONOUS:-true}"
lag="${LAG:-3}"
[ -x "$build/bench/bench_server_failover_load" ] || { echo "ha_failover: build bench_server_failover_load first" >&2; exit 1; }
work="$(mktemp -d /tmp/pt-ha.XXXXXX)"
chmod 755 "$work"  # Patroni runs as another user when this runs as root
cleanup() { scripts/ha-cluster stop "$work/cluster" || true; rm -rf "$work"; }
trap cleanup EXIT
# Far behind by design, the asynchronous standby must still be promoted.
[ "$synchronous" = true ] || export MAX_LAG_ON_FAILOVER=$((1 << 30))
SYNCHRONOUS="$synchronous" BUILD="$build" scripts/ha-cluster start "$work/cluster"
source "$work/cluster/env"
api="${API#http://}"
superuser="$(cat "$SUPERUSER_PASSWORD_FILE")"

sql() {  # NODE SQL…: runs on that node's PostgreSQL, prints the rows
  local node="$1" at
  shift
  at="NODE${node}_PG"
  PGPASSWORD="$superuser" psql -XAtq -v ON_ERROR_STOP=1 -h "${!at%:*}" -p "${!at##*:}" -U postgres -d pockettrio -F ' ' "$@"
}

primary() { scripts/ha-cluster primary "$work/cluster"; }

first="$(primary)"
sql "$first" <<'SQL'
CREATE TABLE load_writes (path TEXT COLLATE "C" NOT NULL, n BIGINT NOT NULL);
CREATE FUNCTION load_write_kept() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE n BIGINT;
BEGIN
  IF NEW.path LIKE 'Users/%' THEN
    n := (NEW.value::json ->> 'Version')::bigint;
  ELSIF NEW.path LIKE 'Scores/Run/%' THEN
    n := (NEW.value::json ->> 'ScoreCount')::bigint;
  END IF;
  IF n IS NOT NULL THEN
    INSERT INTO load_writes VALUES (NEW.path, n);
  END IF;
  RETURN NULL;
END $$;
GRANT INSERT ON load_writes TO pockettrio;
CREATE TRIGGER load_write_kept AFTER INSERT OR UPDATE ON tree FOR EACH ROW EXECUTE FUNCTION load_write_kept();
SQL

receiver=""
if [ "$synchronous" != true ]; then
  # The standby's WAL receiver, looked up before the load: it may be restarting just after start.
  standby=$((first % NODES + 1))
  for _ in $(seq 1 100); do
    receiver="$(sql "$standby" -d postgres -c "SELECT pid FROM pg_stat_wal_receiver WHERE status = 'streaming'")"
    [ -n "$receiver" ] && break
    sleep 0.2
  done
  [ -n "$receiver" ] || { echo "ha_failover: node$standby has no streaming WAL receiver to stop" >&2; exit 1; }
fi

echo "== load: 2 x $users players; the first stop writing 1s after the primary fails at ${kill_at}s, the others write for ${seconds}s ($round, synchronous $synchronous)"
# Each write overwrites the player's record: the players who stop just after the failure leave
# their last records as they were then, for the read-back through the API.
"$build/bench/bench_server_failover_load" --server "$api" --users "$users" --seconds $((kill_at + 1)) \
  --acknowledged "$work/before" --log "$work/before.log" >"$work/before.txt" 2>"$work/before.err" &
before=$!
"$build/bench/bench_server_failover_load" --server "$api" --users "$users" --seconds "$seconds" \
  --acknowledged "$work/acknowledged" --log "$work/acknowledged.log" >"$work/load.txt" 2>"$work/load.err" &
load=$!
if [ "$synchronous" != true ]; then
  sleep $((kill_at - lag))
  kill -STOP "$receiver" || echo "== node$standby's WAL receiver (pid $receiver) was gone: not stopped"
  echo "== node$standby's WAL receiver (pid $receiver) stopped for ${lag}s"
  sleep "$lag"
else
  sleep "$kill_at"
fi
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
# What the stopped receiver held but had not written goes with it, as with a machine cut off.
[ -z "$receiver" ] || { kill -9 "$receiver"; kill -CONT "$receiver" 2>/dev/null || true; }
echo "== node$old (primary) failed at $(date -u +%T)"
wait "$before" "$load" || true
new="$(primary || echo '?')"
echo "== primary now node$new (was node$old)"
echo "players who stopped after the failure: $(cat "$work/before.txt")"
echo "players who wrote throughout:           $(cat "$work/load.txt")"
grep -v '^$' "$work/load.err" | sort | uniq -c | sort -rn | head -5 || true

echo "== reading back every player's last acknowledged score and coin record through the API"
status=0
echo "  stopped after the failure: $("$build/bench/bench_server_failover_load" --server "$api" --verify "$work/before" || true)"
echo "  wrote throughout:          $("$build/bench/bench_server_failover_load" --server "$api" --verify "$work/acknowledged" || true)"

if [ "$round" = machine ]; then
  echo "== node$old's Patroni started again"
  scripts/ha-cluster start-node "$work/cluster" "$old"
fi
rejoined() {  # true when every other node streams from the primary and has replayed all of it
  local p count
  p="$(primary)" || return 1
  count="$(sql "$p" -d postgres -c "SELECT count(*) FROM pg_stat_replication
    WHERE state = 'streaming' AND replay_lsn >= pg_current_wal_lsn()")" || return 1
  [ "$count" -ge $((NODES - 1)) ]
}
deadline=$((SECONDS + 180))
until rejoined; do
  if [ $SECONDS -ge $deadline ]; then
    echo "ha_failover: the nodes did not all stream from the primary within 180s" >&2
    status=1
    break
  fi
  sleep 0.5
done
patronictl -c "$work/cluster/node1/patroni.yml" list 2>/dev/null || true

echo "== every acknowledged write looked up on every node"
cat "$work/before.log" "$work/acknowledged.log" | sort -u >"$work/all.log"
total="$(wc -l <"$work/all.log")"
for i in $(seq 1 "$NODES"); do
  role="standby"
  [ "$i" = "$(primary || true)" ] && role="primary"
  [ "$i" = "$old" ] && role+=", the old primary"
  if sql "$i" -c "SELECT path, n FROM load_writes" 2>"$work/node$i.err" | sort -u >"$work/node$i.kept"; then
    lost="$(comm -23 "$work/all.log" "$work/node$i.kept" | wc -l)"
    echo "  node$i ($role): lost=$lost of $total acknowledged writes"
    if [ "$lost" -gt 0 ]; then
      { comm -23 "$work/all.log" "$work/node$i.kept" | head -3 | sed 's/^/    e.g. /'; } || true
      [ "$synchronous" = true ] && status=1
    fi
  else
    echo "  node$i ($role): no answer ($(head -1 "$work/node$i.err"))"
    status=1
  fi
done
for i in $(seq 1 "$SERVERS"); do
  echo "server $i: $(grep -c "event=write_failed" "$work/cluster/server.$i.log" || true) write_failed lines;" \
    "503 busy for: $(grep -o 'event=busy error="[^:"]*:\?[^:"]*' "$work/cluster/server.$i.log" | sort | uniq -c |
      sed 's/event=busy error="//' | tr '\n' ';' || true)"
done
exit "$status"

#!/usr/bin/env bash
# The game's coins across a failover, on loopback: scripts/ha-cluster (Patroni's shorter
# timings, TTL 10), then the game's endofgame bot (one game, +500 coins) three times on one
# data folder against the cluster's servers: once before; once cut off by the failure of the
# primary's machine (Patroni and PostgreSQL killed) just after it signed in, so that its coin
# write meets the outage; once after the standby took over. Afterwards the
# cloud's coin record must hold what the game holds locally: a balance earned while no write
# could be stored reaches the cloud later (the next write of the record, or the next start's
# reconciliation), none is lost. TTL, LOOP_WAIT, RETRY_TIMEOUT as scripts/ha-cluster (default
# 10 2 4; with Patroni's 30 10 10 the outage outlasts the server's wait, and the game's write is
# answered 503). BUILD (default build/release); PORT_BASE (default 24400).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
export PORT_BASE="${PORT_BASE:-24400}" TTL="${TTL:-10}" LOOP_WAIT="${LOOP_WAIT:-2}" RETRY_TIMEOUT="${RETRY_TIMEOUT:-4}"
work="$(mktemp -d /tmp/pt-hacoins.XXXXXX)"
chmod 755 "$work"
cleanup() { scripts/ha-cluster stop "$work/cluster" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
BUILD="$build" scripts/ha-cluster start "$work/cluster" >"$work/start.log"
source "$work/cluster/env"
admin="$(cat "$ADMIN_KEY_FILE")"

game() {  # NAME: one endofgame bot run on the shared data folder
  local rc=0 from
  from="$(date -u +%T)"
  timeout 120 "$build/game/pockettrio" --headless --seed 1 --data-dir "$work/data" --autoplay endofgame \
    --set adConsentAsked=1 --set serverUrl="$API" >"$work/$1.out" 2>&1 || rc=$?
  echo "  $1 ($from-$(date -u +%T)): rc=$rc $(grep -o 'autoplay endofgame: .*' "$work/$1.out" | sed 's/ frames=[0-9]*//')"
}
local_coins() {
  "$build/tools/save/pockettrio-save" decode "$work/data/AppData/PlayerSavesResource.CurrencyData" | jq .CurrencyCount
}
cloud_coins() {
  curl -sf -H "Authorization: Bearer $admin" "$API/v1/tree/Users" | jq '[.[] | .CurrencyCount] | add'
}
primary() { scripts/ha-cluster primary "$work/cluster"; }

echo "== the game against the cluster"
game before
echo "  local $(local_coins), cloud $(cloud_coins)"
old="$(primary)"
data="NODE${old}_DATA"
# Cut off once the second game has signed in, so that its end-of-game coin write meets the outage.
game during &
playing=$!
until grep -q "\[Login\]\[Auth\] ID:" "$work/during.out" 2>/dev/null; do sleep 0.02; done
kill -9 "$(cat "$work/cluster/pids/patroni.$old")" "$(head -1 "${!data}/postmaster.pid")"
echo "== node$old (primary) cut off at $(date -u +%T.%3N), the game signed in"
wait "$playing"
grep -h "\[Cloud\]\|\[Login\]" "$work/during.out" | sort | uniq -c | head -5 || true
echo "  local $(local_coins), cloud $(cloud_coins || echo '(no answer)')"
until p="$(primary)" && [ "$p" != "$old" ]; do sleep 0.5; done
echo "== node$p took over at $(date -u +%T)"
game after
sleep 2  # the record's write may still be on its way
l="$(local_coins)" c="$(cloud_coins)"
echo "  local $l, cloud $c"
if [ "$l" = "$c" ]; then echo "coins: the cloud holds the game's $l"; else echo "coins: LOST, local $l, cloud $c"; exit 1; fi

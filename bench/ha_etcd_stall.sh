#!/usr/bin/env bash
# What shorter Patroni timings cost: the cluster (scripts/ha-cluster, no load) has all three
# etcd members stopped (SIGSTOP) for STALL seconds (default 6), as a slow network or a stalled
# etcd would look to Patroni, then resumed. Prints whether the primary stepped down meanwhile
# (a needless failover, during which no write is taken) and its timeline before and after.
# TTL, LOOP_WAIT, RETRY_TIMEOUT as scripts/ha-cluster; BUILD; PORT_BASE (default 24500).
set -euo pipefail
cd "$(dirname "$0")/.."
export PORT_BASE="${PORT_BASE:-24500}"
stall="${STALL:-6}"
work="$(mktemp -d /tmp/pt-hastall.XXXXXX)"
chmod 755 "$work"
cleanup() { scripts/ha-cluster stop "$work/cluster" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
BUILD="${BUILD:-build/release}" SERVERS=1 scripts/ha-cluster start "$work/cluster" >"$work/start.log"
source "$work/cluster/env"
members() { patronictl -c "$work/cluster/node1/patroni.yml" list -f tsv 2>/dev/null | awk -F'\t' 'NR > 1 { printf "%s %s tl%s; ", $2, $4, $6 }'; }
echo "before: $(members)"
sleep 12  # a loop or two of Patroni's as it runs
pids=()
for i in 1 2 3; do pids+=("$(cat "$work/cluster/pids/etcd.$i")"); done
kill -STOP "${pids[@]}"
sleep "$stall"
kill -CONT "${pids[@]}"
sleep $((${TTL:-30} + 5))
echo "after etcd stalled ${stall}s (ttl ${TTL:-30}, loop_wait ${LOOP_WAIT:-10}, retry_timeout ${RETRY_TIMEOUT:-10}): $(members)"
demoted="$(cat "$work"/cluster/node*/patroni.log | grep -c "demot" || true)"
echo "log lines about demoting: $demoted"
grep -h "demot\|promot" "$work"/cluster/node*/patroni.log | grep -v "^$" | head -4 || true

#!/usr/bin/env bash
# The failover test: bench/ha_failover.sh with a short load, its primary's machine cut off
# (Patroni and PostgreSQL killed) under signed-in players' score and coin writes, Patroni's
# shorter timings so that the standby takes over within seconds, and the old primary rejoining.
# Fails when an acknowledged write is missing on any node afterwards. Without Patroni, etcd and
# HAProxy it skips (77), unless PT_REQUIRE_HA=1. ARGS: BUILD_DIR
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
missing=()
for tool in patroni patronictl etcd haproxy psql curl; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || missing+=(postgresql)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${PT_REQUIRE_HA:-}" = 1 ]; then
    echo "ha failover test: ${missing[*]} not installed (scripts/setup --ha), and PT_REQUIRE_HA=1 requires it" >&2
    exit 1
  fi
  echo "ha failover test: ${missing[*]} not installed (scripts/setup --ha); skipped"
  exit 77
fi
# ttl 10, loop_wait 2, retry_timeout 4: the leader key expires within 10 s of the cut.
export BUILD="$build" ROUND=machine USERS=8 KILL_AT=5 SECONDS_LOAD=25 TTL=10 LOOP_WAIT=2 RETRY_TIMEOUT=4
export PORT_BASE="${PT_HA_PORT_BASE:-24100}"
exec bash "$root/bench/ha_failover.sh"

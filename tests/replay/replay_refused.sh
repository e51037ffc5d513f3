#!/usr/bin/env bash
# replay_refused.sh GAME WORK: a replay this build cannot play exactly is refused, exit 2, with a
# message naming why; nothing is played.
set -uo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
"$game" --headless --offline --seed 2 --data-dir "$work/recorded" --frames 120 --record "$work/good.replay" >/dev/null 2>&1 ||
  { echo "the recording run failed" >&2; exit 1; }
edit() { python3 -c 'import json,sys; f=json.load(open(sys.argv[1])); exec(sys.argv[3]); json.dump(f,open(sys.argv[2],"w"))' "$work/good.replay" "$work/$1" "$2"; }
edit other-build.replay 'f["build"]="0.0.9 (commit 0000000, Release, GNU 12.2.0)"'
edit other-format.replay 'f["replay"]=99'
edit no-seed.replay 'del f["seed"]'
edit escaping.replay 'f["data"]["../outside"]="x"'
echo "not json" >"$work/text.replay"
mkdir -p "$work/full" && touch "$work/full/prefs.json"
status=0
check() { # name expected-message args...
  local name=$1 want=$2; shift 2
  out=$("$game" --headless "$@" 2>&1); rc=$?
  if [ $rc -ne 2 ] || [[ "$out" != *"$want"* ]]; then
    echo "FAIL $name: exit $rc, wanted 2 and '$want'; got: $(head -c 300 <<<"$out")" >&2; status=1
  else
    echo "ok $name: $(grep -o "pockettrio: .*" <<<"$out" | head -1)"
  fi
}
check other-build "only on the build that recorded it" --replay "$work/other-build.replay" --data-dir "$work/d1"
check other-format "this build plays format 1" --replay "$work/other-format.replay" --data-dir "$work/d2"
check damaged "damaged replay" --replay "$work/no-seed.replay" --data-dir "$work/d3"
check escaping-path "damaged replay" --replay "$work/escaping.replay" --data-dir "$work/d4"
check not-json "is not a replay" --replay "$work/text.replay" --data-dir "$work/d5"
check full-data-dir "is not empty" --replay "$work/good.replay" --data-dir "$work/full"
check seed-given "--seed comes from the replay" --replay "$work/good.replay" --seed 3
check both "cannot be used together" --replay "$work/good.replay" --record "$work/x.replay"
[ -e "$work/outside" ] && { echo "FAIL: a replay wrote outside its data folder" >&2; status=1; }
exit $status

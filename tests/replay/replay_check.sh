#!/usr/bin/env bash
# replay_check.sh GAME SAVE_TOOL WORK NAME SCENARIO SEED NET [ARGS...] [-- EXPECT...]
# Records a bot's game (--autoplay SCENARIO --record), plays the replay back into a new data folder
# and fails unless every saved record decodes to the same JSON. Each EXPECT (e.g. revived=true) must
# be in the bot's result line, so a case meant to show a revive or a video really has one.
set -uo pipefail
game=$1 save=$2 work=$3 name=$4 scenario=$5 seed=$6 net=$7
shift 7
args=() expect=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift && expect=("$@")
dir=$work/$name
rm -rf "$dir" && mkdir -p "$dir"
netargs=(--offline)
[ "$net" = online ] && netargs=(--set serverUrl=http://127.0.0.1:1)
fail() { echo "replay $name: $*" >&2; exit 1; }

"$game" --headless "${netargs[@]}" --seed "$seed" --data-dir "$dir/recorded" --set adConsentAsked=1 \
  --autoplay "$scenario" "${args[@]}" --record "$dir/game.replay" >"$dir/record.out" 2>"$dir/record.err" ||
  fail "the recorded run exited $? (logs in $dir)"
line=$(grep -o "autoplay $scenario: .*" "$dir/record.out") || fail "no result line (logs in $dir)"
echo "$line"
for want in "${expect[@]}"; do
  [[ " $line " == *" $want "* ]] || fail "the recorded game has no $want: $line"
done
echo "replay size: $(stat -c %s "$dir/game.replay") bytes for $(grep -o 'seconds=[0-9.]*' <<<"$line")"

"$game" --headless --replay "$dir/game.replay" --data-dir "$dir/replayed" >"$dir/replay.out" 2>"$dir/replay.err" ||
  fail "the replay exited $? (logs in $dir)"
count=0
for f in "$dir"/recorded/AppData/*; do
  n=$(basename "$f")
  [ -f "$dir/replayed/AppData/$n" ] || fail "the replay saved no $n"
  a=$("$save" decode "$f") || fail "cannot decode the recorded $n"
  b=$("$save" decode "$dir/replayed/AppData/$n") || fail "cannot decode the replayed $n"
  [ "$a" = "$b" ] || fail "$n differs: recorded $a, replayed $b"
  count=$((count + 1))
done
[ "$(ls "$dir/replayed/AppData" | wc -l)" = "$count" ] || fail "the replay saved other records than the game"
echo "replay $name: $count records identical"

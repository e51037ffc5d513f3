#!/usr/bin/env bash
# Round lengths of the mini-games as the bots' player model plays them: for each game, 8 seeds at
# skill 0.2, 0.5 and 0.8, headless and offline. Each seed plays two rounds in one data folder: the
# first passes the tutorial, the second (a player's usual round) is the one measured. Prints per
# game and skill the median and the spread (min-max) of the round's game seconds and of its score,
# and the mean seconds, which must rise with the skill in every game.
#   bench/round_lengths.sh                  # BUILD (default build/release), SEEDS (default 1-8), JOBS (1)
#   GAMES="run" SKILLS="0.5" bench/round_lengths.sh
#   ROUNDS=FILE bench/round_lengths.sh       # also keeps every measured round ("game skill seed seconds score broken")
# The player-eye checks only log here (--autoplay-watch log): a round on a build with a known
# picture fault is still measured; the rules each round broke are counted in "broken".
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/release}"
game_bin="$build/game/pockettrio"
seeds="${SEEDS:-$(seq -s ' ' 1 8)}"
games="${GAMES:-run stackjump futuretwist}"
skills="${SKILLS:-0.2 0.5 0.8}"
# One at a time by default: a headless frame waits up to a frame of real time for loads on worker
# threads, so on a busy machine a load can land a frame later and a round play out differently.
jobs="${JOBS:-1}"
[ -x "$game_bin" ] || { echo "round_lengths: no $game_bin (build the release preset first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One seed's two rounds; prints "game skill seed seconds score broken" for the second.
play() {
    local game=$1 skill=$2 seed=$3 dir="$work/$1-$2-$3"
    mkdir -p "$dir"
    local round line=""
    for round in 1 2; do
        line=$("$game_bin" --headless --offline --seed "$seed" --data-dir "$dir/data" --autoplay "$game" \
            --autoplay-skill "$skill" --autoplay-watch log --set adConsentAsked=1 2>"$dir/err-$round" | grep "^autoplay $game:" || true)
        if [ -z "$line" ]; then
            echo "round_lengths: $game skill $skill seed $seed round $round: $(grep -m1 'failed' "$dir/err-$round" || echo 'no result')" >&2
            return 0
        fi
    done
    local seconds score broken
    seconds=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    score=$(sed -n 's/.* score=\([0-9]*\).*/\1/p' <<<"$line")
    broken=$(sed -n 's/.* broken=\([^ ]*\).*/\1/p' <<<"$line")
    echo "$game $skill $seed $seconds $score ${broken:--}"
}
export -f play
export game_bin work

for game in $games; do for skill in $skills; do for seed in $seeds; do echo "$game $skill $seed"; done; done; done |
    xargs -P "$jobs" -n 3 bash -c 'play "$@"' _ >"$work/rounds"
if [ -n "${ROUNDS:-}" ]; then sort -k1,1 -k2,2g -k3,3n "$work/rounds" >"$ROUNDS"; fi

# Median and min-max of a column of numbers on stdin.
stats() { sort -g | awk '{ v[NR] = $1; s += $1 } END { if (NR == 0) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f [%.1f-%.1f] %.1f\n", m, v[1], v[NR], s / NR }'; }

printf '%-12s %5s %6s  %-22s %-24s %8s  %s\n' game skill rounds "seconds median [range]" "score median [range]" "mean s" "broken (rounds)"
for game in $games; do
    last=""
    monotone=yes
    for skill in $skills; do
        rows=$(awk -v g="$game" -v k="$skill" '$1 == g && $2 == k' "$work/rounds")
        n=$(grep -c . <<<"$rows" || true)
        read -r smed srange smean <<<"$(awk '{ print $4 }' <<<"$rows" | stats)"
        read -r pmed prange _ <<<"$(awk '{ print $5 }' <<<"$rows" | stats)"
        broken=$(awk '$6 != "-" { split($6, r, ","); for (i in r) c[r[i]]++ } END { for (k in c) printf "%s(%d) ", k, c[k] }' <<<"$rows")
        printf '%-12s %5s %6s  %-22s %-24s %8s  %s\n' "$game" "$skill" "$n" "$smed $srange" "$pmed $prange" "$smean" "${broken:--}"
        if [ -n "$last" ] && awk -v a="$last" -v b="$smean" 'BEGIN { exit !(b <= a) }'; then monotone=no; fi
        last=$smean
    done
    echo "$game: mean seconds rise with skill: $monotone"
done

# Sourced by the server load scripts: the shared settings, wrk and open-loop runs, and the
# figures out of their output. Every throughput figure is wrk's, run the same way for every
# configuration (4 threads, 64 connections unless named), so that ratios compare one client
# with itself.

# Settings every script takes, checked so that a run stays bounded: DURATION (each run's length,
# 1s to 60s), ROUNDS (how many times the configurations take turns, 1 to 10; at least 3 for a
# spread), BUILD (a build folder used as it is: nothing is rebuilt; unset: configure and build
# build/release first).
bench_settings() {  # SCRIPT_NAME TARGET…
  local name="$1"; shift
  build="${BUILD:-build/release}"
  duration="${DURATION:-5s}"
  rounds="${ROUNDS:-3}"
  if ! [[ "$duration" =~ ^[0-9]+s$ ]] || [ "${duration%s}" -lt 1 ] || [ "${duration%s}" -gt 60 ]; then
    echo "$name: DURATION must be 1s to 60s" >&2; exit 2
  fi
  if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ] || [ "$rounds" -gt 10 ]; then
    echo "$name: ROUNDS must be 1 to 10" >&2; exit 2
  fi
  seconds="${duration%s}"
  if [ -z "${BUILD:-}" ]; then
    scripts/setup --bench
    cmake --preset release >/dev/null
    cmake --build "$build" --target "$@" >/dev/null
  fi
  local target path
  for target in "$@"; do
    path="$build/bench/$target"; [ "$target" = pockettrio-server ] && path="$build/server/$target"
    [ -x "$path" ] || { echo "$name: $path is not built (BUILD is used as it is)" >&2; exit 1; }
  done
  # The load signs in thousands of guests from loopback: a server with rate limits is told to
  # let this machine's loopback through.
  server_flags=()
  local help
  help="$("$build/server/pockettrio-server" --help 2>&1 || true)"
  [[ "$help" == *--rate-exempt-loopback* ]] && server_flags=(--rate-exempt-loopback)
  for tool in wrk curl jq; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/setup --bench installs it)" >&2; exit 1; }
  done
}

# Signs in COUNT guests through PORT; writes "admin KEY" and then "USER_ID TOKEN" lines to FILE.
sign_in_users() {  # PORT COUNT ADMIN_KEY FILE
  echo "admin $3" >"$4"
  for _ in $(seq 1 "$2"); do
    curl -sf -X POST -d '' "http://127.0.0.1:$1/v1/auth/guest" | jq -r '"\(.user.userId) \(.idToken)"' >>"$4"
  done
}

# One wrk run; its output to OUT. ARGS: OUT CONNECTIONS URL [MODE USERS [PREFIX]] (server_wrk.lua)
run_wrk() {
  local out="$1" connections="$2" url="$3"; shift 3
  local script=("$url")
  [ $# -gt 0 ] && script=(-s bench/server_wrk.lua "$url" -- "$1" "$2" 4 ${3:+"$3"})
  taskset -c "$load_cpus" wrk -t4 -c"$connections" -d"$duration" --latency --timeout 10s "${script[@]}" >"$out"
}

# Requests/sec, p50 and p99 (in ms) and failures from wrk --latency output: "RPS P50 P99 BAD",
# BAD counting non-2xx replies and socket errors.
wrk_figures() {  # FILE
  awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) } /^Requests\/sec:/ { rps = $2 }
    /Non-2xx/ { bad += $NF }
    /Socket errors/ { gsub(",", ""); bad += $4 + $6 + $8 + $10 }
    END { printf "%.0f %.2f %.2f %d\n", rps, p50, p99, bad }' "$1"
}

# "MEDIAN MIN MAX" of the numbers given.
spread() {
  printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g %g %g\n", m, v[1], v[NR] }'
}

# One summary line for a figure measured once a round: the median req/s with its min-max over
# the rounds, the median p99, and failures summed. ARGS: LABEL FILE…
figure_line() {
  local label="$1"; shift
  local rps=() p99=() bad=0 f
  for file in "$@"; do
    f=($(wrk_figures "$file")); rps+=("${f[0]}"); p99+=("${f[2]}"); bad=$((bad + f[3]))
  done
  local r=($(spread "${rps[@]}")) p=($(spread "${p99[@]}"))
  printf "%-46s %8.0f req/s [%6.0f-%6.0f]   p99 %7.2f ms [%.2f-%.2f]%s\n" "$label" "${r[@]}" "${p[@]}" \
    "$([ "$bad" != 0 ] && echo "   FAILED $bad")"
}

# Median req/s of a figure's rounds. ARGS: FILE…
median_rps() {
  local rps=()
  for file in "$@"; do rps+=("$(wrk_figures "$file" | cut -d' ' -f1)"); done
  spread "${rps[@]}" | cut -d' ' -f1
}

# Per-round ratios of two figures (round r of A over round r of B): "MEDIAN MIN MAX".
# ARGS: A_PATTERN B_PATTERN, each with %d for the round.
ratio_spread() {
  local ratios=() a b
  for r in $(seq 1 "$rounds"); do
    a="$(wrk_figures "$(printf "$1" "$r")" | cut -d' ' -f1)"
    b="$(wrk_figures "$(printf "$2" "$r")" | cut -d' ' -f1)"
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')")
  done
  spread "${ratios[@]}"
}

# A goal line for a ratio: its median and spread, and met when the median reaches GOAL.
ratio_goal() {  # LABEL GOAL "MEDIAN MIN MAX"
  set -- "$1" "$2" $3
  awk -v l="$1" -v g="$2" -v m="$3" -v lo="$4" -v hi="$5" \
    'BEGIN { printf "%-52s %5.2fx [%.2f-%.2f]  %s\n", l, m, lo, hi, (m >= g ? "met" : "NOT MET") }'
}

# The raw requests of the open-loop runs. ARGS: FILE KIND USERS_FILE, KIND top (the held
# top-50 of the first user), mix (for each user nine top-50 reads and a score write: run with
# a group per user, so that a user's writes, like wrk's, never overlap) or a path.
open_loop_requests() {
  local file="$1" kind="$2" users="$3" top="/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50"
  : >"$file"
  case "$kind" in
    top)
      read -r id token < <(sed -n 2p "$users")
      printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\n\r\n' "$top" "$token" >>"$file" ;;
    mix)
      local body id token i
      sed -n '2,$p' "$users" | while read -r id token; do
        for i in $(seq 1 9); do
          printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\n\r\n' "$top" "$token" >>"$file"
        done
        body="{\"Id\":\"$id\",\"ScoreCount\":7,\"Name\":\"Bench\",\"TimeStamp\":{\"\$serverTime\":true}}"
        printf 'PUT /v1/tree/Scores/Run/%s HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s' \
          "$id" "$token" "${#body}" "$body" >>"$file"
      done ;;
    *) printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' "$kind" >>"$file" ;;
  esac
}

# Open-loop runs at 50% and 80% of MAX req/s; one line each. ARGS: LABEL PORT REQUESTS MAX [GROUPS]
# (GROUPS: the requests are that many runs, one per connection: see bench_server_open_loop).
# 64 connections, or one per group: an open loop needs more connections than a closed one, as
# a connection waiting for a commit takes no other request.
open_loop() {
  local label="$1" port="$2" requests="$3" max="$4" groups="${5:-0}" share rate out
  for share in 50 80; do
    rate=$((max * share / 100))
    out="$(taskset -c "$load_cpus" "$build/bench/bench_server_open_loop" --port "$port" --rate "$rate" \
      --duration "$seconds" --connections "$([ "$groups" -gt 0 ] && echo "$groups" || echo 64)" --threads 4 \
      --groups "$groups" --requests "$requests")"
    echo "$out" | awk -v l="$label" -v s="$share" '{
      for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      printf "%-40s %3d%% = %6d/s   p50 %7.2f ms   p99 %7.2f ms   p99.9 %7.2f ms%s\n", l, s, v["rate"],
        v["p50_ms"], v["p99_ms"], v["p99.9_ms"], (v["failed"] > 0 ? "   FAILED " v["failed"] : "") }'
  done
}

# CPU ticks (user and system, every thread) used so far by the processes given and their
# children (PostgreSQL's backends are the postmaster's).
cpu_ticks() {  # PID…
  local total=0 pid child t
  for pid in "$@"; do
    for child in "$pid" $(pgrep -P "$pid" 2>/dev/null || true); do
      # Fields after the command name (which may hold spaces): utime and stime are the 12th and 13th.
      t="$(sed 's/^.*) //' "/proc/$child/stat" 2>/dev/null | awk '{ print $12 + $13 }')"
      total=$((total + ${t:-0}))
    done
  done
  echo "$total"
}

# Nanoseconds the processes' threads have spent runnable but waiting for a CPU.
wait_ns() {  # PID…
  local total=0 pid t
  for pid in "$@"; do
    t="$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ s += $2 } END { printf "%d", s }')"
    total=$((total + ${t:-0}))
  done
  echo "$total"
}

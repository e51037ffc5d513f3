# Sourced by the server load scripts: figures out of wrk's and bench_server_load's output.

# Requests/sec, p50 and p99 (in ms) from wrk --latency output: "RPS P50 P99 NON2XX".
wrk_figures() {  # FILE
  awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) } /^Requests\/sec:/ { rps = $2 }
    /Non-2xx/ { bad = $NF }
    END { printf "%.0f %.2f %.2f %d\n", rps, p50, p99, bad }' "$1"
}

# The same from one bench_server_load line: "RPS P50 P99 FAILED".
bench_figures() {  # NAME FILE
  grep "^$1" "$2" | head -1 | awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    rps = v["req_per_s"]; if (rps ~ /k$/) rps = substr(rps, 1, length(rps) - 1) * 1000
    printf "%.0f %.2f %.2f %d\n", rps, v["p50_ms"], v["p99_ms"], v["failed"] }'
}

#!/usr/bin/env bash
# Orvanta's start-up beside a plain anchor, on an Xvfb of its own, three rounds.
#
# Ours: host-sim --timing starts Orvanta from a private copy of the program folder (the settings
# point at a web-sim and a channel-sim on free ports of their own) with the host's command line, as
# the host does. host-sim prints, at the first host record (the registration, kind 2), the time
# since just before the exec, the CPU time Orvanta had used by then (from /proc, to 10 ms) and the
# time its threads had waited for a CPU (so a loaded machine shows as waiting, not as work). The
# room enters its channel (no performer, no messages) and idles; Orvanta's VmRSS is read IDLE
# seconds after the exec; host-sim then closes its window and Orvanta leaves.
#
# Anchor: bench_startup_anchor (bench/startup_anchor.cpp), the least a text-drawing desktop client
# that registers with a host must do: connect to X, create and map a window, draw a line of text
# with Pango (fontconfig loads), send a 10-byte record over a Unix socket; the same figures.
#
# Usage: bench/startup_bench.sh [build dir] [rounds] [idle seconds]   (defaults: build, 5, 3.5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
idle=${3:-3.5}
case "$build" in /*) bin="$build/bin" ;; *) bin="$PWD/$build/bin" ;; esac
source scripts/lib/peers.sh
need_programs Orvanta host-sim web-sim channel-sim bench_startup_anchor
command -v Xvfb > /dev/null || { echo "Xvfb is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/startup-bench.XXXXXX)
xvfb_pid= web_pid= channel_pid=
cleanup() {
  for pid in $channel_pid $web_pid $xvfb_pid; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

printf 'enter-result 1 0\n' > "$work/channel-script.txt"
start_peers "$work"
lay_out_program_folder "$work/bin" "$web_port"

start_xvfb

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

ours() {
  local out="$work/host.txt" close_after
  close_after=$(awk -v s="$idle" 'BEGIN {printf "%d", s + 1.5}')
  # The program's per-user folders stay inside the bench's folder.
  rm -rf "$work/config"
  XDG_CONFIG_HOME="$work/config" "$bin/host-sim" --timing --close-after "$close_after" --timeout 60 \
    -- "$work/bin/Orvanta" -userid10001 -mytoken12345 -channelid8001 > "$out" 2> "$work/host-err.txt" &
  local sim=$!
  local pid
  pid=$(timing_pid "$out" 100)
  sleep "$idle"
  local rss
  rss=$(rss_kb "$pid")
  [ -n "$rss" ] && [ "$rss" != 0 ] || { echo "Orvanta was gone before the idle point:" >&2; cat "$out" >&2; exit 1; }
  wait "$sim" || true
  # "timing <ms> <cpu ms> <waiting ms> <kind>" of the registration (kind 2).
  local line
  line=$(awk '$1 == "timing" && $5 == 2 {print $2, $3, $4; exit}' "$out")
  [ -n "$line" ] || { echo "no registration from Orvanta:" >&2; cat "$out" "$work/host-err.txt" >&2; exit 1; }
  echo "$line $rss"
}

anchor() {
  "$bin/bench_startup_anchor" "$idle" | awk '{print $2, $3, $4, $5}'
}

printf "%-7s %-6s %10s %10s %10s %10s\n" round what "exec->reg" cpu_ms wait_ms rss_mb
for round in $(seq "$rounds"); do
  # Alternate which goes first, so neither always meets a colder cache.
  for what in $( [ $((round % 2)) -eq 1 ] && echo "ours anchor" || echo "anchor ours"); do
    read -r ms cpu waiting rss < <($what)
    printf "%-7s %-6s %10.1f %10.1f %10.1f %10.1f\n" "$round" "$what" "$ms" "$cpu" "$waiting" \
      "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" | tee -a "$work/results.txt"
  done
done
echo "== medians (ms, ms, ms, MB) and ours / anchor"
awk '
  { k = $2; n[k]++; ms[k, n[k]] = $3; cpu[k, n[k]] = $4; wt[k, n[k]] = $5; rss[k, n[k]] = $6 }
  function median(a, w,   i, j, t, b, k) {
    k = n[w]
    for (i = 1; i <= k; i++) b[i] = a[w, i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return k % 2 ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2
  }
  END {
    split("ours anchor", order, " ")
    for (o = 1; o <= 2; o++) {
      w = order[o]
      m[w] = median(ms, w); c[w] = median(cpu, w); x[w] = median(wt, w); r[w] = median(rss, w)
      printf "%-6s exec->reg %7.1f  cpu %7.1f  waiting %7.1f  rss %6.1f\n", w, m[w], c[w], x[w], r[w]
    }
    printf "ratio  exec->reg %6.2fx  cpu %6.2fx  rss %6.2fx\n", m["ours"] / m["anchor"], c["ours"] / c["anchor"], r["ours"] / r["anchor"]
    printf "goal   exec->reg < 100 ms: %s   rss < 30 MB: %s\n", m["ours"] < 100 ? "met" : "not met", r["ours"] < 30 ? "met" : "not met"
  }' "$work/results.txt"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

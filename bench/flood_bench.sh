#!/usr/bin/env bash
# A busy room: Orvanta under a flood of chat lines, then of gift notices, on an Xvfb of its own.
#
# Each kind runs in a fresh Orvanta. host-sim starts it from a private copy of the program folder
# (the settings point at a web-sim and a channel-sim on free ports of their own) with the host's
# command line; the room enters channel 8001 with performer 20001 (whose stream address leads
# nowhere) and gets the member list, the gift catalogue and one message of the flood's kind (the
# memory its first showing costs is paid before the figures start). Five seconds on, channel-sim
# floods RATE messages a second for SECONDS (`flood`), each stamped "F<seq>T<send ms>" (in the chat
# line's text, in the gift's presenter name), then the room is watched for TAIL more seconds.
#
# Figures, all on CLOCK_MONOTONIC:
#  - Orvanta's VmRSS, read every 100 ms: before the flood, its peak until the end of the tail, at
#    the end of the tail, and its peak and last value until the program ended; the growth is the
#    peak until the end less the value before;
#  - the host's answer: all along, host-sim sends the room's main frame a host record (kind 1, a
#    code nobody acts on) as a sent WM_COPYDATA every 100 ms and times the answer (`ping`; an answer
#    over 120 s counts as a timeout). The room answers from its UI thread's message loop, so the time
#    is how long that loop is kept from serving its host;
#  - Orvanta's CPU time (user + system, all threads) from the flood's start to its end, which the
#    machine's other load does not stretch as it stretches the wall times;
#  - the delay to showing: bench_flood_probe (bench/flood_shown_probe.cpp), preloaded into Orvanta,
#    wraps Pango's drawing calls and notes when a stamp is first drawn; the delay of a line is that
#    time less its send time. At 1,000 lines a second most lines scroll away between two paints and
#    are never drawn; the figures are over the lines drawn, and the view's lag is the age of the
#    newest line drawn, at its worst (also counted until the end of the tail when the last lines
#    never show).
# The load average is printed with each run: the machine may be shared.
#
# Usage: bench/flood_bench.sh [build dir] [seconds] [rate] [kind...]
#   defaults: build 60 1000 chat gift; TAIL=15 (seconds) in the environment changes the tail.
# Every process is bounded (host-sim closes its window after the tail and kills Orvanta 150 s
# later) and killed at the end. Orvanta is watched until it ends: a late answer or a late line
# counts in full.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-60}
rate=${3:-1000}
kinds=("${@:4}")
[ ${#kinds[@]} -gt 0 ] || kinds=(chat gift)
tail_s=${TAIL:-15}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/bin"
probe="$build/bench/libbench_flood_probe.so"
source scripts/lib/peers.sh
need_programs Orvanta host-sim web-sim channel-sim
[ -f "$probe" ] || { echo "no $probe: build bench_flood_probe first" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "Xvfb is missing" >&2; exit 1; }

start_bench flood-bench

# One run: prints its figures as "key value" lines into $dir/figures.txt.
run_kind() {
  local kind=$1 dir="$work/$1"
  local web_port channel_port stream_port web_pid channel_pid
  stream_port=$(free_port)
  mkdir -p "$dir"

  local flood
  case "$kind" in
    chat) flood="NotifyPublicChatKChannel userid: 20002 channelid: 8001 useroutterid: 777 name: \"小明\" text: \"F{seq}T{ms} 主播晚上好，来了来了\" wealth_level: 3" ;;
    gift) flood="NotifyPresentItemKChannel presenterid: 20002 performerid: 20001 itemid: 5 itemnum: 30 presenternickname: \"F{seq}T{ms}\" wealthlevel: 3" ;;
    # Users entering on mounts (the head picture asked of the host), the performer going on the air
    # again and again (two web requests each), and the host's gift time windows (`timewin`: RATE
    # records a second of 3,000 windows each, from the host, beside the pings). `pause` floods
    # nothing and stops the host (SIGSTOP) for 5 s half-way: the room must still run after it.
    mount) flood="NotifyUserMountInfoK cherishid: 20002 channelid: 8001 type: 1 expiretime: 4000000000 channelnickname: \"F{seq}T{ms}\" useroutterid: 777 wealthlevel: 3" ;;
    perform) flood="NotifyUserPerformKChannel userid: 20001 channelid: 8001" ;;
    timewin | pause) flood="" ;;
    *) echo "unknown kind $kind (chat, gift, mount, perform, timewin, pause)" >&2; return 1 ;;
  esac
  # One message of the kind first, unstamped to the probe (seq 0): the room's first gift effect
  # decodes its pictures (about 28 MB), a cost the room pays once whatever the traffic.
  local warm_up=${flood//\{seq\}/0}
  warm_up=${warm_up//\{ms\}/0}
  local flood_line="flood $rate $seconds $flood"
  if [ "$kind" = timewin ] || [ "$kind" = pause ]; then
    warm_up="NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001"
    flood_line="flood 1 $seconds NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001"
  fi
  {
    room_script_head
    cat << SCRIPT
sleep 1000
send-msg ${warm_up}
sleep 5000
$flood_line
SCRIPT
  } > "$dir/channel-script.txt"
  start_bench_peers "$dir" "$stream_port"

  # The host pings from its registration to its close; the flood starts about 7 s in.
  local close_after=$((10 + seconds + tail_s))
  printf 'ping 100 %d 700 0100 00000000 00000000\n' "$close_after" > "$dir/host-script.txt"
  if [ "$kind" = timewin ]; then
    # Host record kind 8 forwarding packet 24 41 (255, 5) with 3,000 windows of items 1, 5 and 7.
    python3 - "$rate" "$seconds" >> "$dir/host-script.txt" << 'PY'
import struct, sys
rate, seconds = int(sys.argv[1]), int(sys.argv[2])
print("sleep 7000")
for n in range(rate * seconds):
    entries = b"".join(struct.pack("<5I", 2000000000 + n + i, 2100000000 + i, 4, 1 + i % 3, (1, 5, 7)[i % 3])
                       for i in range(3000))
    packet = b"\x24\x41" + struct.pack("<4I", 0, 255, 5, 3000) + b"\0\0\0\0" + entries
    record = struct.pack("<HII", 8, 0, len(packet)) + packet
    print("send 700 %s" % record.hex())
    print("sleep %d" % (1000 // rate))
PY
  fi
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" > "$dir/figures.txt"
  start_room "$dir" "$close_after" LD_PRELOAD="$probe" FLOOD_PROBE_OUT="$dir/shown.txt"
  local sim=$sim_pid pid=$room_pid
  python3 -c '
import os, sys, time
path = "/proc/%s/status" % sys.argv[1]
tick = os.sysconf("SC_CLK_TCK")
while True:
    try:
        with open(path) as f:
            rss = next(l.split()[1] for l in f if l.startswith("VmRSS:"))
        with open("/proc/%s/stat" % sys.argv[1]) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu_ms = (int(fields[11]) + int(fields[12])) * 1000 / tick
    except (OSError, StopIteration, IndexError, ValueError):
        break
    print("%.0f %s %.0f" % (time.monotonic() * 1000, rss, cpu_ms), flush=True)
    time.sleep(0.1)
' "$pid" > "$dir/rss.txt" &
  local sampler=$!
  pids+=($sampler)
  if [ "$kind" = pause ]; then
    (
      sleep $((7 + seconds / 2))
      kill -STOP "$sim"
      sleep 5
      kill -CONT "$sim"
      sleep 3
      if kill -0 "$pid" 2> /dev/null; then echo "room_kept_after_host_pause yes"; else echo "room_kept_after_host_pause no"; fi >> "$dir/figures.txt"
    ) &
    pids+=($!)
  fi
  # A second load reading half-way through the flood.
  ( sleep $((7 + seconds / 2)); echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$dir/figures.txt" ) &
  pids+=($!)
  wait "$sim" || true
  kill -9 "$pid" "$channel_pid" 2> /dev/null || true
  wait "$sampler" 2> /dev/null || true
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$dir/figures.txt"
  python3 - "$dir" "$tail_s" >> "$dir/figures.txt" << 'PY'
import os, sys
d, tail = sys.argv[1], float(sys.argv[2]) * 1000
start = end = None
total = 0
for line in open(os.path.join(d, "channel.txt"), encoding="utf-8", errors="replace"):
    w = line.split()
    if w[:2] == ["flood", "start"]:
        start, total = float(w[2]), int(w[3])
    elif w[:2] == ["flood", "end"]:
        end = float(w[2])
    elif w[:1] == ["error:"]:
        print("channel-sim", line.strip())
if start is None:
    print("error the flood never started")
    sys.exit(0)
stop = (end if end is not None else start) + tail
print("flood_s %.1f" % (((end or stop) - start) / 1000))
print("lines_sent %d" % total)
print("flood_finished %s" % ("yes" if end is not None else "no"))

def q(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(p * len(v)))] if v else float("nan")

samples = [tuple(map(float, l.split())) for l in open(os.path.join(d, "rss.txt")) if len(l.split()) == 3]
rss = [(t, kb) for t, kb, _ in samples]
cpu_before = [c for t, _, c in samples if t < start]
if cpu_before:
    # Orvanta's CPU time (all threads, user + system) from the flood's start to its end: unlike the
    # wall times, the machine's other load does not stretch it.
    print("cpu_s_from_flood_to_end %.1f" % ((samples[-1][2] - cpu_before[-1]) / 1000))
before = [kb for t, kb in rss if t < start]
during = [kb for t, kb in rss if start <= t <= stop]
if before and during:
    last = [kb for t, kb in rss if t <= stop][-1]
    print("rss_before_mb %.1f" % (before[-1] / 1024))
    print("rss_peak_mb %.1f" % (max(during) / 1024))
    print("rss_after_mb %.1f" % (last / 1024))
    life = max(kb for t, kb in rss if t >= start)
    print("rss_growth_mb %.1f" % ((life - before[-1]) / 1024))
    print("rss_last_mb %.1f (%.0f s after the flood's end)" % (rss[-1][1] / 1024, (rss[-1][0] - (end or start)) / 1000))
    print("rss_peak_whole_life_mb %.1f" % (life / 1024))

pings_before, pings, timeouts = [], [], 0
for line in open(os.path.join(d, "host.txt")):
    w = line.split()
    if len(w) == 3 and w[0] == "ping":
        if w[2] == "failed":
            continue
        sent = float(w[1])
        ms = 120000.0 if w[2] == "timeout" else float(w[2])
        if sent < start:
            pings_before.append(ms)
        else:
            pings.append(ms)
            timeouts += w[2] == "timeout"
print("ping_quiet_max_ms %.1f" % (max(pings_before) if pings_before else float("nan")))
print("pings %d" % len(pings))
print("ping_max_ms %.1f" % (max(pings) if pings else float("nan")))
print("ping_p99_ms %.1f" % q(pings, 0.99))
print("ping_median_ms %.1f" % q(pings, 0.5))
print("ping_timeouts %d" % timeouts)

shown = []
path = os.path.join(d, "shown.txt")
if os.path.exists(path):
    for line in open(path):
        w = line.split()
        if len(w) == 4 and w[0] == "shown":
            shown.append((int(w[1]), float(w[2]), float(w[3])))
delays = [at - sent for _, sent, at in shown]
print("lines_shown %d" % len(shown))
print("show_delay_max_ms %.0f" % (max(delays) if delays else float("nan")))
print("show_delay_p99_ms %.0f" % q(delays, 0.99))
print("show_delay_median_ms %.0f" % q(delays, 0.5))
# The view's lag: just before each first drawing, how old the newest line drawn so far was; at the
# end of the tail, how old it was then, when the last line had not shown.
lag, newest = 0.0, start
for _, sent, at in sorted(shown, key=lambda s: s[2]):
    lag = max(lag, at - newest)
    newest = max(newest, sent)
last_seq = max((s for s, _, _ in shown), default=0)
# Until the program ended (or was killed), when the last line never showed.
seen_until = max(stop, rss[-1][0]) if rss else stop
if last_seq < total:
    lag = max(lag, seen_until - newest)
print("view_lag_max_ms %.0f" % lag)
last = [at - sent for s, sent, at in shown if s == total]
print("last_line_shown_after_ms %s" % ("%.0f" % last[0] if last else "never"))
PY
}

for kind in "${kinds[@]}"; do
  echo "== $kind: $rate a second for $seconds s, then $tail_s s of tail"
  run_kind "$kind"
  cat "$work/$kind/figures.txt"
  log=$(ls -t "$work/$kind/bin/log"/Orvanta_*.log 2> /dev/null | head -1 || true)
  [ -n "$log" ] && echo "log_lines $(wc -l < "$log")"
done
echo "== goals: rss_growth_mb <= 20, ping_max_ms < 1000, show_delay_max_ms and view_lag_max_ms < 1000"

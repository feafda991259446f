#!/usr/bin/env bash
# One mount entrance at a time: Orvanta's resident memory over "on the air" while the mount plays,
# and the slowest answer the host gets meanwhile, beside the same room without the mount, for one
# or two builds in the same run.
#
# Each mount (and "none", the anchor) runs in a fresh Orvanta on an Xvfb of the bench's own, beside
# the three simulators on free ports, as bench/flood_bench.sh starts it (channel 8001, the member
# list and the gift catalogue), on the air as bench/air_bench.sh puts it: performer 20001's address
# leads to a live stream, one 1280x720 30 fps H.264 + AAC stream encoded once and served in real
# time over RTMP on loopback, a fresh server for each room. Once the room plays it (its sound open
# and its decoding under way, waited for up to PLAY_WAIT seconds; a room that never plays gives no
# figure) and ON_AIR seconds more (4 by default), one user enters on the mount
# (NotifyUserMountInfoK, type = the mount's id); host-sim answers the head question at once, so
# the entrance plays about 2 ms after the message.
# The room is watched for WATCH seconds after the entrance (18 by default: the longest strip, 70
# frames of 125 ms, ends within 14 s). host-sim sends the main frame a host record every 100 ms and
# times each answer. Orvanta's VmRSS is read every 100 ms.
# Figures: on_air_mb (the last reading before the entrance), peak_over_on_air_mb (the highest
# reading after it, less on_air_mb), end_over_on_air_mb (the last, after the strip),
# ping_max_ms (the slowest answer after it).
#
# Usage: bench/mount_bench.sh BUILD [OTHER_BUILD] -- [mount id...]
#   default mounts: 1 8 17 18 20 39 (the smallest, a wide one, database frames, the largest pack
#   frames, the roaring one, the longest strip); "none" always runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do builds+=("$1"); shift; done
[ $# -gt 0 ] && shift
mounts=("$@")
[ ${#mounts[@]} -gt 0 ] || mounts=(1 8 17 18 20 39)
[ ${#builds[@]} -gt 0 ] || builds=(build)
watch_s=${WATCH:-18}
on_air_s=${ON_AIR:-4}
play_wait=${PLAY_WAIT:-60}
source scripts/lib/peers.sh
need_room_builds
command -v ffmpeg > /dev/null || { echo "ffmpeg is missing" >&2; exit 1; }

start_bench mount-bench
# Long enough for the slowest wait for the stream, the time on the air and the watch.
stream="$work/stream.flv"
echo "== encoding the stream once (1280x720 30 fps H.264 + AAC)"
make_live_stream "$stream" $((play_wait + on_air_s + watch_s + 20))

run_one() {
  local mount=$1 label=$2 build=$3 dir="$work/$1-$2"
  bin="$build/bin"
  local stream_port server script sim pid sampler
  stream_port=$(free_port)
  mkdir -p "$dir"
  local entrance="flood 1 1 NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001"
  [ "$mount" = none ] ||
    entrance="flood 1 1 NotifyUserMountInfoK cherishid: 20002 channelid: 8001 type: $mount expiretime: 4000000000 channelnickname: \"骑士\" useroutterid: 777 wealthlevel: 3"
  # The channel's script is a pipe: the room enters at once, the entrance comes once it plays.
  mkfifo "$dir/channel-script.txt"
  start_bench_peers "$dir" "$stream_port"
  exec {script}> "$dir/channel-script.txt"
  room_script_head >&"$script"
  serve_live "$stream" "$stream_port" "$dir/stream.txt"
  server=${pids[-1]}
  # The host's pings run until the room is stopped below, whatever the wait for the stream took.
  local close_after=$((play_wait + on_air_s + watch_s + 30))
  printf 'ping 100 %d 700 0100 00000000 00000000\n' "$close_after" > "$dir/host-script.txt"
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" > "$dir/figures.txt"
  start_room "$dir" "$close_after"
  sim=$sim_pid
  pid=$room_pid
  sample_rss "$pid" "$dir/rss.txt"
  sampler=$sampler_pid
  if wait_playing "$pid" "$play_wait" > "$dir/playing.txt"; then
    sleep "$on_air_s"
    echo "$entrance" >&"$script"
    for _ in $(seq 300); do
      grep -q "^flood start" "$dir/channel.txt" && break
      sleep 0.1
    done
    sleep $((watch_s + 1))
  else
    echo "error the stream never played within $play_wait s: no figure" >> "$dir/figures.txt"
  fi
  exec {script}>&-
  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$dir/figures.txt"
  kill -9 "$sim" "$pid" "$channel_pid" "$server" 2> /dev/null || true
  wait "$sim" "$channel_pid" "$sampler" 2> /dev/null || true
  grep -q "^playing" "$dir/playing.txt" || return 0
  python3 - "$dir" "$watch_s" >> "$dir/figures.txt" << 'PY'
import os, sys
d, watch = sys.argv[1], float(sys.argv[2]) * 1000
start = None
for line in open(os.path.join(d, "channel.txt"), encoding="utf-8", errors="replace"):
    w = line.split()
    if w[:2] == ["flood", "start"]:
        start = float(w[2])
if start is None:
    print("error the entrance was never sent")
    sys.exit(0)
rss = [tuple(map(float, l.split())) for l in open(os.path.join(d, "rss.txt")) if len(l.split()) == 2]
before = [kb for t, kb in rss if t < start]
after = [kb for t, kb in rss if start <= t <= start + watch]
if before and after:
    print("on_air_mb %.1f" % (before[-1] / 1024))
    print("peak_over_on_air_mb %.1f" % ((max(after) - before[-1]) / 1024))
    print("end_over_on_air_mb %.1f" % ((after[-1] - before[-1]) / 1024))
pings = []
for line in open(os.path.join(d, "host.txt")):
    w = line.split()
    if len(w) == 3 and w[0] == "ping" and w[2] != "failed":
        if start <= float(w[1]) <= start + watch:
            pings.append(120000.0 if w[2] == "timeout" else float(w[2]))
if pings:
    print("ping_max_ms %.1f (%d answers)" % (max(pings), len(pings)))
PY
}

for mount in none "${mounts[@]}"; do
  for i in "${!builds[@]}"; do
    echo "== mount $mount, build ${builds[$i]}"
    run_one "$mount" "$i" "${builds[$i]}"
    cat "$work/$mount-$i/figures.txt"
  done
done
echo "== goals: peak_over_on_air_mb <= 10, ping_max_ms <= 100 (beside the anchor's)"

#!/usr/bin/env bash
# One mount entrance at a time: Orvanta's resident memory over "on the air" while the mount plays,
# and the slowest answer the host gets meanwhile, beside the same room without the mount, for one
# or two builds in the same run.
#
# Each mount (and "none", the anchor) runs in a fresh Orvanta on an Xvfb of the bench's own, beside
# the three simulators on free ports, as bench/flood_bench.sh starts it (channel 8001, performer
# 20001 whose stream address leads nowhere, the member list and the gift catalogue). Six seconds
# on ("on the air"), one user enters on the mount (NotifyUserMountInfoK, type = the mount's id);
# host-sim answers the head question at once, so the entrance plays about 2 ms after the message.
# The room is watched for WATCH seconds after the entrance (18 by default: the longest strip, 70
# frames of 125 ms, ends within 14 s). host-sim sends the main frame a host record every 100 ms and
# times each answer. Orvanta's VmRSS is read every 100 ms.
# Figures: on_air_mb (the last reading before the entrance), peak_over_on_air_mb (the highest
# reading after it, less on_air_mb), ping_max_ms (the slowest answer after it).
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
source scripts/lib/peers.sh
need_room_builds

start_bench mount-bench

run_one() {
  local mount=$1 label=$2 build=$3 dir="$work/$1-$2"
  bin="$build/bin"
  local web_port channel_port stream_port web_pid channel_pid
  stream_port=$(free_port)
  mkdir -p "$dir"
  local entrance="send-msg NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001"
  [ "$mount" = none ] ||
    entrance="send-msg NotifyUserMountInfoK cherishid: 20002 channelid: 8001 type: $mount expiretime: 4000000000 channelnickname: \"骑士\" useroutterid: 777 wealthlevel: 3"
  {
    room_script_head
    cat << SCRIPT
sleep 6000
flood 1 1 ${entrance#send-msg }
sleep $((watch_s * 1000 + 2000))
SCRIPT
  } > "$dir/channel-script.txt"
  start_bench_peers "$dir" "$stream_port"
  local close_after=$((10 + watch_s))
  printf 'ping 100 %d 700 0100 00000000 00000000\n' "$close_after" > "$dir/host-script.txt"
  run_sampled_room "$dir" "$close_after"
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

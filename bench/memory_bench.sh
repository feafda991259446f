#!/usr/bin/env bash
# A busy room's memory: Orvanta's resident memory on the air, after one gift's effect has ended, and
# under floods of gifts, banners and horns, for two builds in the same run (before and after).
#
# Each kind and build runs in a fresh Orvanta on an Xvfb of the bench's own, beside the three
# simulators on free ports, as bench/flood_bench.sh starts it: the room enters channel 8001 with
# performer 20001 (whose stream address leads nowhere) and gets the member list and the gift
# catalogue. Six seconds on ("on the air"), one gift (item 5 x 30) comes; sixteen seconds later,
# when its effect has long ended ("after one gift"), channel-sim floods RATE messages a second for
# SECONDS, then the room is watched for TAIL more seconds:
#  - gift:   the same gift (item 5 x 30) every time;
#  - mixed:  one second of each of the items 1, 5, 7, 2, 3, 4, 6, 8 in turn, the count going
#            1, 2, 3, ... within each second (every tier, the special counts and a new still
#            number image each time);
#  - banner: gift banners (BroadcastPresentItem, item 5 x 30);
#  - horn:   text horns with a game link (NotifyHornToChannel, type 1).
# Orvanta's VmRSS is read every 100 ms; the figures (MB): on the air (the last reading before the
# gift), after one gift (the last before the flood), the plateau (median over the flood's second
# half), the peak during the flood, and the reading at the end of the tail with its change over
# the tail (a room that gives memory back stays flat or falls).
#
# Usage: bench/memory_bench.sh BEFORE_BUILD AFTER_BUILD [seconds] [rate] [kind...]
#   defaults: 30 s at 1000/s, kinds gift mixed banner horn; TAIL=15 in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: $0 BEFORE_BUILD AFTER_BUILD [seconds] [rate] [kind...]" >&2; exit 1; }
builds=("$1" "$2")
seconds=${3:-30}
rate=${4:-1000}
kinds=("${@:5}")
[ ${#kinds[@]} -gt 0 ] || kinds=(gift mixed banner horn)
tail_s=${TAIL:-15}
source scripts/lib/peers.sh
need_room_builds

start_bench memory-bench

gift='NotifyPresentItemKChannel presenterid: 20002 performerid: 20001 itemid: 5 itemnum: 30 presenternickname: "F{seq}" wealthlevel: 3'

flood_lines() {
  local kind=$1 item i
  case "$kind" in
    gift) echo "flood $rate $seconds $gift" ;;
    mixed)
      local items=(1 5 7 2 3 4 6 8)
      for ((i = 0; i < seconds; ++i)); do
        item=${items[$((i % ${#items[@]}))]}
        echo "flood $rate 1 NotifyPresentItemKChannel presenterid: 20002 performerid: 20001 itemid: $item itemnum: {seq} presenternickname: \"M{seq}\" wealthlevel: 3"
      done
      ;;
    banner) echo "flood $rate $seconds BroadcastPresentItem presenterid: 20002 presentername: \"B{seq}\" wealthlevel: 3 performerid: 20001 performername: \"小夜莺\" itemid: 5 itemnum: 30 channelid: 8001" ;;
    horn) echo "flood $rate $seconds NotifyHornToChannel json: '{\"type\":1,\"txt\":\"H{seq} 喇叭来了 [gameid=5]\"}'" ;;
    *) echo "unknown kind $kind (gift, mixed, banner, horn)" >&2; return 1 ;;
  esac
}

# One run of a kind on a build: "key value" lines into $dir/figures.txt.
run_one() {
  local kind=$1 label=$2 build=$3 dir="$work/$1-$2"
  bin="$build/bin"
  local web_port channel_port stream_port web_pid channel_pid
  stream_port=$(free_port)
  mkdir -p "$dir"
  {
    room_script_head
    cat << SCRIPT
sleep 6000
flood 1 1 $gift
sleep 16000
SCRIPT
    flood_lines "$kind"
  } > "$dir/channel-script.txt"
  start_bench_peers "$dir" "$stream_port"

  local close_after=$((28 + seconds + tail_s))
  printf 'ping 1000 %d 700 0100 00000000 00000000\n' "$close_after" > "$dir/host-script.txt"
  run_sampled_room "$dir" "$close_after"
  python3 - "$dir" "$tail_s" >> "$dir/figures.txt" << 'PY'
import os, statistics, sys
d, tail = sys.argv[1], float(sys.argv[2]) * 1000
starts, ends = [], []
for line in open(os.path.join(d, "channel.txt"), encoding="utf-8", errors="replace"):
    w = line.split()
    if w[:2] == ["flood", "start"]:
        starts.append(float(w[2]))
    elif w[:2] == ["flood", "end"]:
        ends.append(float(w[2]))
    elif w[:1] == ["error:"]:
        print("channel-sim", line.strip())
if len(starts) < 2 or len(ends) < len(starts):
    print("error the floods did not all run (%d started, %d ended)" % (len(starts), len(ends)))
    sys.exit(0)
rss = [tuple(map(float, l.split())) for l in open(os.path.join(d, "rss.txt")) if len(l.split()) == 2]
def last_before(t):
    v = [kb for at, kb in rss if at < t]
    return v[-1] / 1024 if v else float("nan")
begin, end = starts[1], ends[-1]
half = [kb / 1024 for at, kb in rss if (begin + end) / 2 <= at <= end]
during = [kb / 1024 for at, kb in rss if begin <= at <= end]
print("on_air_mb %.1f" % last_before(starts[0]))
print("after_one_gift_mb %.1f" % last_before(begin))
print("plateau_mb %.1f" % (statistics.median(half) if half else float("nan")))
print("flood_peak_mb %.1f" % (max(during) if during else float("nan")))
at_end, after_tail = last_before(end + 100), last_before(end + tail)
print("flood_end_mb %.1f" % at_end)
print("tail_end_mb %.1f (%+.1f over the tail)" % (after_tail, after_tail - at_end))
PY
}

for kind in "${kinds[@]}"; do
  for i in 0 1; do
    label=$([ "$i" = 0 ] && echo before || echo after)
    echo "== $kind, $label (${builds[$i]}): $rate a second for $seconds s, then $tail_s s of tail"
    run_one "$kind" "$label" "${builds[$i]}"
    cat "$work/$kind-$label/figures.txt"
  done
done

#!/usr/bin/env bash
# The whole room on the air, idle and then busy, against the decode floor of the same stream.
#
# Orvanta runs as bench/flood_bench.sh starts it (an Xvfb of the bench's own, the three simulators
# on free ports, host-sim starting the program with the host's command line; channel 8001 with
# performer 20001), but the performer's address leads to a live stream: one 1280x720 30 fps
# H.264 + AAC stream, encoded once, served in real time over RTMP on loopback
# (`ffmpeg -re -c copy -f flv -listen 1`). Once the room has played for WARMUP seconds:
#  - idle: WINDOW seconds with no traffic but the stream;
#  - busy: after 3 s of traffic to fill the chat view and start the effects, WINDOW seconds of a
#    busy room: CHAT lines a second from a dozen users (names, wealth, texts of the usual length)
#    and a gift notice every GIFT_MS ms (items 1, 5 and 7 by turns, counts 1, 10, 30, 66, 99,
#    1314). The default, 20 lines a second and a gift every 2 s, is the pace of a long busy session
#    against a live stream: 48,000 chat lines and 1,110 gifts in 40 minutes.
# Figures: Orvanta's CPU (user + system, all threads, from /proc) over each window, its threads'
# shares, and the floor `ffmpeg -threads 1 -i S -t WINDOW -f null -` run after the room in the same
# run. The anchor, which the goals (idle 1.3x, busy 3x) judge, is S the same live stream served
# again the same way: it reads the server's small RTMP chunks as the room does. S the file (decode
# alone, no socket) gives a second ratio, for information only.
#
# Usage: bench/air_bench.sh [build dir]   WARMUP=5 WINDOW=20 CHAT=20 GIFT_MS=2000 in the environment.
#   ninja -C build Orvanta host-sim web-sim channel-sim web-sim-data art orvanta-rcdb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/bin"
warmup=${WARMUP:-5}
window=${WINDOW:-20}
chat=${CHAT:-20}
gift_ms=${GIFT_MS:-2000}
source scripts/lib/peers.sh
need_programs Orvanta host-sim web-sim channel-sim
command -v Xvfb > /dev/null || { echo "Xvfb is missing" >&2; exit 1; }
command -v ffmpeg > /dev/null || { echo "ffmpeg is missing" >&2; exit 1; }
# Without it the room shows no badges or gift pictures, and its busy window is lighter.
[ -f "$bin/rc.db" ] || { echo "$bin/rc.db is missing: ninja -C $build orvanta-rcdb" >&2; exit 1; }

start_bench air-bench
dir="$work/room"
mkdir -p "$dir"

# The stream covers the room's start, the warm-up, both windows and the busy lead-in, with room to spare.
length=$((25 + warmup + 2 * window))
stream="$work/stream.flv"
echo "== encoding the stream once ($length s, 1280x720 30 fps H.264 + AAC)"
make_live_stream "$stream" "$length"

# The channel's script: the room enters, then three marks (a one-message flood of a member count,
# which channel-sim stamps "flood start MS"): the idle window's start, the busy traffic's start,
# and the busy traffic's end. The room plays from its entrance; the marks wait for the warm-up.
python3 - "$warmup" "$window" "$chat" "$gift_ms" > "$dir/traffic.txt" << 'PY'
import sys
warmup, window, chat, gift_ms = (int(a) for a in sys.argv[1:])
mark = "flood 1 1 NotifyMemberInfoKChannel totalmembers: 2 channelid: 8001"
users = [(20002 + i, name, lvl) for i, (name, lvl) in enumerate([
    ("小明", 3), ("阿杰", 7), ("夜猫子", 12), ("甜甜圈", 1), ("大飞哥", 18), ("小雨", 5),
    ("路过的风", 2), ("老王", 9), ("星星点灯", 14), ("木木", 4), ("可乐加冰", 6), ("晨曦", 21)])]
texts = ["主播晚上好，来了来了", "这首歌好听！", "666666", "哈哈哈哈哈笑死我了", "主播今天好漂亮",
         "刚下班，赶上了", "求一首《后来》", "支持主播，加油", "前排占座", "声音好甜啊",
         "有人一起吗？", "关注了关注了", "今晚几点下播呀", "来自广州的问候", "这个舞跳得真好"]
counts = [1, 10, 30, 66, 99, 1314]
items = [1, 5, 7]
print("sleep %d" % ((warmup + 6) * 1000))
print(mark)
print("sleep %d" % (window * 1000))
print(mark)
step_ms = 1000.0 / chat
total_ms = (window + 3) * 1000
t, n, gifts, next_gift = 0.0, 0, 0, 0.0
while t < total_ms:
    if t >= next_gift:
        uid, name, lvl = users[gifts % len(users)]
        print('send-msg NotifyPresentItemKChannel presenterid: %d performerid: 20001 itemid: %d itemnum: %d '
              'presenternickname: "%s" wealthlevel: %d' % (uid, items[gifts % len(items)],
                                                           counts[gifts % len(counts)], name, lvl))
        gifts += 1
        next_gift += gift_ms
    uid, name, lvl = users[(n * 7) % len(users)]
    print('send-msg NotifyPublicChatKChannel userid: %d channelid: 8001 useroutterid: %d name: "%s" text: "%s" '
          'wealth_level: %d' % (uid, uid - 19000, name, texts[(n * 5) % len(texts)], lvl))
    n += 1
    print("sleep %d" % step_ms)
    t += step_ms
print(mark)
print("sleep 3000")
PY
{ room_script_head; cat "$dir/traffic.txt"; } > "$dir/channel-script.txt"
stream_port=$(free_port)
start_bench_peers "$dir" "$stream_port"
# The room tries the stream once it has entered; the server must be listening by then.
serve_live "$stream" "$stream_port" "$dir/stream.txt"

close_after=$((length + 5))
echo "sleep 100" > "$dir/host-script.txt"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)" > "$dir/figures.txt"
start_room "$dir" "$close_after"
sim=$sim_pid
pid=$room_pid
# Every 100 ms: the monotonic time, then each thread's "tid:name:ticks" (user + system).
python3 -c '
import os, sys, time
pid = sys.argv[1]
while True:
    try:
        parts = []
        for tid in os.listdir("/proc/%s/task" % pid):
            try:
                with open("/proc/%s/task/%s/stat" % (pid, tid)) as f:
                    text = f.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")].replace(" ", "_").replace(":", "_")
            fields = text.rsplit(")", 1)[1].split()
            parts.append("%s:%s:%d" % (tid, name, int(fields[11]) + int(fields[12])))
    except OSError:
        break
    print("%.0f %s" % (time.monotonic() * 1000, " ".join(parts)), flush=True)
    time.sleep(0.1)
' "$pid" > "$dir/cpu.txt" &
pids+=($!)
wait "$sim" || true
kill -9 "$pid" "$channel_pid" 2> /dev/null || true
echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$dir/figures.txt"

echo "== decode floor: ffmpeg -threads 1 -i S -t $window -f null -, S the file, then the live stream"
floor_file=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -loglevel error -threads 1 -i "$stream" -t "$window" -f null - ; } 2>&1 \
  | tail -1 | awk '{print $1 + $2}')
# The anchor: the same stream as the room reads it, served in real time over RTMP on loopback.
floor_port=$(free_port)
serve_live "$stream" "$floor_port" "$dir/floor-stream.txt"
floor=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -loglevel error -threads 1 \
  -i "rtmp://127.0.0.1:$floor_port/mobile/20001" -t "$window" -f null - ; } 2>&1 | tail -1 | awk '{print $1 + $2}')
python3 - "$dir" "$window" "$floor" "$(getconf CLK_TCK)" "$pid" "$floor_file" >> "$dir/figures.txt" << 'PY'
import collections, os, sys
d, window, floor, hz, pid = sys.argv[1], float(sys.argv[2]) * 1000, float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
floor_file = float(sys.argv[6])
marks = [float(l.split()[2]) for l in open(os.path.join(d, "channel.txt"), encoding="utf-8", errors="replace")
         if l.startswith("flood start")]
for l in open(os.path.join(d, "channel.txt"), encoding="utf-8", errors="replace"):
    if l.startswith("error"):
        print("channel-sim", l.strip())
if len(marks) < 3:
    print("error the traffic did not run to its end (%d marks)" % len(marks))
    sys.exit(0)
samples = []
for line in open(os.path.join(d, "cpu.txt")):
    w = line.split()
    if len(w) < 2:
        continue
    threads = {}
    for p in w[1:]:
        tid, name, ticks = p.rsplit(":", 2)
        threads[tid] = (name, int(ticks))
    samples.append((float(w[0]), threads))

def at(t):  # the first sample at or after t
    for s in samples:
        if s[0] >= t:
            return s
    return None

def span(name, goal, start, end):
    a, b = at(start), at(end)
    if not a or not b:
        print("%s_error no samples over the window" % name)
        return
    secs = (b[0] - a[0]) / 1000
    per = collections.Counter()
    for tid, (tname, ticks) in b[1].items():
        before = a[1].get(tid, (tname, 0))[1]
        label = "ui" if tid == pid else tname
        per[label] += (ticks - before) / hz
    cpu = sum(per.values())
    # Scaled to the floor's length: the samples are 100 ms apart.
    cpu *= window / 1000 / secs
    ratio = cpu / floor
    print("%s_cpu_s %.2f (%.1f %% of a core)  ratio %.2fx to the live floor, goal %.1fx: %s"
          "  (informative: %.2fx to the file's)" % (name, cpu, 100 * cpu / (window / 1000), ratio, goal,
                                                    "met" if ratio <= goal else "not met", cpu / floor_file))
    print("%s_threads %s" % (name, ", ".join("%s %.2f" % (k, v * window / 1000 / secs) for k, v in per.most_common(6))))
    # The play thread decodes at least what the floor decodes; a room that never got the stream is
    # no figure.
    busiest = max((v for k, v in per.items() if k != "ui"), default=0) * window / 1000 / secs
    if busiest < floor / 2:
        print("%s_error the stream did not play (no thread worked as hard as half the floor)" % name)

print("floor_cpu_s %.2f (the live stream over RTMP, the anchor)  floor_file_cpu_s %.2f (the file, informative)" %
      (floor, floor_file))
span("idle", 1.3, marks[0], marks[0] + window)
span("busy", 3.0, marks[1] + 3000, min(marks[1] + 3000 + window, marks[2]))
PY
cat "$dir/figures.txt"
grep -c "^sent NotifyPublicChat" "$dir/channel.txt" | sed 's/^/chat_lines_sent /'
grep -c "^sent NotifyPresentItem" "$dir/channel.txt" | sed 's/^/gifts_sent /'

#!/usr/bin/env bash
# The room's live stream beside mpv and ffplay, each player served its own `-re -c copy` copy of one
# 1280x720 30 fps H.264+AAC stream on loopback, under Xvfb. For each: CPU seconds (user + system,
# from /proc) over the same 20 s of steady play after a 5 s start, peak RSS (VmHWM) and, for the room
# and mpv, the time from the start to the first picture. Also the decode floor:
# `ffmpeg -threads 1 -i S -t 20 -f null -`.
# Usage: bench/video_bench.sh [build dir]   (a Release build with bench_video; default build)
# A player that is not installed (mpv, ffplay) is left out; ffmpeg is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin="$PWD/$build/bin"
[ -x "$bin/bench_video" ] || { echo "no $bin/bench_video: build the target bench_video first" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"; fi
command -v ffmpeg > /dev/null || { echo "ffmpeg is missing" >&2; exit 1; }
have() { command -v "$1" > /dev/null || { echo "== $1 is not installed: left out"; return 1; }; }

work=$(mktemp -d /tmp/video-bench.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
stream="$work/stream.flv"
warmup=5
window=20
echo "== encoding the stream once (45 s, 1280x720 30 fps H.264 + AAC)"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi \
  -i sine=frequency=440:sample_rate=44100 -t 45 -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p \
  -c:a aac -ac 2 -b:a 128k "$stream"

port=19350
serve() {  # one client, in real time, as a live source sends it
  port=$((port + 1))
  ffmpeg -nostdin -loglevel error -re -i "$stream" -c copy -f flv -listen 1 \
    "rtmp://127.0.0.1:$port/mobile/20001" > /dev/null 2>&1 &
  sleep 0.5
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
peak_mb() { awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

# Runs a player already started as $pid; prints CPU seconds over the window and the peak RSS.
measure() {
  local name=$1 pid=$2
  sleep $warmup
  local before after
  before=$(cpu_ticks "$pid")
  sleep $window
  after=$(cpu_ticks "$pid")
  local rss
  rss=$(peak_mb "$pid")
  printf "%-8s cpu_s %6.2f  peak_rss_mb %5s\n" "$name" "$(echo "($after - $before) / $hz" | bc -l)" "$rss" \
    | tee -a "$work/results.txt"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

echo "== the room (bench_video)"
serve
(cd "$bin" && SDL_AUDIODRIVER=dummy exec ./bench_video "127.0.0.1:$port" $((warmup + window + 5))) \
  > "$work/room.txt" 2>&1 &
pid=$!
measure room $pid
grep -E "first_picture_ms|pictures" "$work/room.txt" | sed 's/^/room     /' || true

if have mpv; then
  echo "== mpv --vo=x11 --ao=null"
  serve
  mpv --no-config --vo=x11 --ao=null --untimed=no --no-terminal --log-file="$work/mpv.log" \
    "rtmp://127.0.0.1:$port/mobile/20001" &
  pid=$!
  measure mpv $pid
  # mpv's log stamps each line with seconds since its start.
  awk -F'[][]' '/first video frame after restart shown/ {printf "mpv      first_picture_ms %.0f\n", $2 * 1000; exit}' \
    "$work/mpv.log" || true
fi

if have ffplay; then
  echo "== ffplay (SDL's dummy audio)"
  serve
  SDL_AUDIODRIVER=dummy ffplay -loglevel error "rtmp://127.0.0.1:$port/mobile/20001" < /dev/null &
  pid=$!
  measure ffplay $pid
fi

echo "== decode floor: ffmpeg -threads 1 -i S -t $window -f null -"
floor=$( { /usr/bin/time -f "%U %S" ffmpeg -nostdin -loglevel error -threads 1 -i "$stream" -t $window -f null - ; } 2>&1 \
  | tail -1 | awk '{print $1 + $2}')
printf "%-8s cpu_s %6.2f\n" floor "$floor" | tee -a "$work/results.txt"

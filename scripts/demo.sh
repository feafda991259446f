#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: the host stand-in starts Orvanta, which
# lives while the host's window exists and quits when the host goes. With a display the windows
# are real; without one the demo runs under Xvfb and leaves its screenshots and the log behind.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--inner" ]; then
  scripts/install-deps.sh
  scripts/build.sh
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inner
fi

bin=build/bin
out=build/demo
mkdir -p "$out"
echo "== host-sim starts Orvanta; the host window closes after 5 seconds"
"$bin/host-sim" --close-after 5 -- Orvanta -userid10001 -mytoken12345 -channelid8001 | tee "$out/host.txt"
log=$(ls -t "$bin"/log/Orvanta_*.log | head -1)
echo "== Orvanta's log ($log)"
iconv -f GB18030 -t UTF-8 "$log" | tail -40

# ---- Game: the race window beside the host ----
# host-sim plays the host and the game server: two race cycles at twice the speed, the first with a
# bet restored and echoed by the server. Where xdotool is at hand, the second cycle's bet is placed
# as a user places it: chip 0.1, then a click on car 4's board. Screenshots every three seconds.
game_demo() {
  local script="$out/game-script.txt" transcript="$out/game-host.txt"
  cat > "$script" <<'SCRIPT'
user 10001
tickets 1 5
cycles 2 betting 10 race 22 restore 2 500
close
SCRIPT
  echo "== host-sim starts Game; two race cycles"
  local before
  before=$(ls "$bin"/log/Game_*.log 2>/dev/null || true)
  "$bin/host-sim" --game --rate 2 --timeout 120 --script "$script" -- Game 0 > "$transcript" &
  local sim=$!
  (
    shots=0
    while kill -0 "$sim" 2>/dev/null; do
      sleep 3
      shots=$((shots + 1))
      ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
        "$out/game-$(printf %02d $shots).png" 2>/dev/null || true
    done
  ) &
  local shooter=$!
  if command -v xdotool > /dev/null; then
    (
      # The second betting start: Game asks for the countdown with 165 a second time.
      until [ "$(grep -c '^recv 400 242b000000000000000000000000a5000000$' "$transcript" 2>/dev/null)" -ge 2 ]; do
        kill -0 "$sim" 2>/dev/null || exit 0
        sleep 0.3
      done
      window=$(timeout 10 xdotool search --sync --onlyvisible --name Pemba | head -1)
      eval "$(xdotool getwindowgeometry --shell "$window")"
      xdotool mousemove $((X + 34)) $((Y + 349)) sleep 0.2 click 1 sleep 0.3 \
        mousemove $((X + 180)) $((Y + 255)) sleep 0.2 mousemove_relative 1 1 sleep 0.2 click 1
    ) &
  fi
  wait "$sim" || true
  wait "$shooter" 2>/dev/null || true
  local log
  log=$(ls -t "$bin"/log/Game_*.log | head -1)
  echo "== the transcript ($transcript): $(grep -c '^recv' "$transcript") packets from Game, $(grep -c '^send' "$transcript") to it"
  grep -E '^(recv 400 2443|recv 400 0001|exit)' "$transcript" || true
  echo "== Game's window states ($log)"
  iconv -f GB18030 -t UTF-8 "$log" | grep '窗口状态' || true
  echo "== screenshots: $(ls "$out"/game-*.png 2>/dev/null | wc -l) in $out"
}
game_demo

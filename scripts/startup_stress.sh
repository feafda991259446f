#!/usr/bin/env bash
# Starts Orvanta many times on a loaded machine and counts the starts that crashed.
#
# Each start is the host's: host-sim starts Orvanta from a private copy of the program folder
# (settings pointing at a web-sim and a channel-sim on free ports of their own) with the host's
# command line, waits for the registration (kind 2), closes its window half a second later and exits
# with Orvanta's status. stress-ng keeps every CPU busy (and the scheduler switching) the whole time, so
# threads that start together interleave as they do on a busy machine.
#
# A start counts as crashed when Orvanta died of a signal or left a crash report; as failed when it
# exited otherwise without registering. The log of each bad start is kept in the printed folder.
#
# Usage: scripts/startup_stress.sh [build dir] [starts] [parallel]   (defaults: build, 300, 4)
# Needs Xvfb and stress-ng (apt-get install -y stress-ng).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
starts=${2:-300}
parallel=${3:-4}
case "$build" in /*) bin="$build/bin" ;; *) bin="$PWD/$build/bin" ;; esac
source scripts/lib/peers.sh
need_programs Orvanta host-sim web-sim channel-sim
for tool in Xvfb stress-ng; do
  command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/startup-stress.XXXXXX)
xvfb_pid= web_pid= channel_pid= stress_pid=
cleanup() {
  for pid in $stress_pid $channel_pid $web_pid $xvfb_pid; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap cleanup EXIT

# Every start enters the channel; the script repeats for each new connection.
printf 'enter-result 1 0\n' > "$work/channel-script.txt"
start_peers "$work"
# One program folder per parallel lane, so the lanes' logs and crash reports stay apart.
# A crash is counted here, not shown: no crash dialog.
for lane in $(seq "$parallel"); do
  lay_out_program_folder "$work/lane$lane/bin" "$web_port" crash-dialog
done

# The host closes its window a moment after the registration (the first record), as a user would.
printf 'wait-recv 700\nsleep 500\nclose\n' > "$work/host-script.txt"

start_xvfb

# CPU hogs on every core plus threads that yield and switch, for the whole run.
stress-ng --cpu "$(nproc)" --switch 2 --timeout 0 --quiet > /dev/null 2>&1 &
stress_pid=$!

# One start in a lane: prints "ok", "crash <status>" or "fail <status>".
start_once() {
  local lane=$1 n=$2 dir="$work/lane$1" out status
  out="$dir/host.$n.txt"
  rm -rf "$dir/config" "$dir/bin/log"/* "$dir"/bin/*.dmp 2> /dev/null || true
  set +e
  XDG_CONFIG_HOME="$dir/config" "$bin/host-sim" --script "$work/host-script.txt" --timeout 120 \
    -- "$dir/bin/Orvanta" -userid10001 -mytoken12345 -channelid8001 > "$out" 2>&1
  status=$?
  set -e
  local crashed=no
  if [ "$status" -ge 128 ] || ls "$dir"/bin/log/*.dmp "$dir"/bin/*.dmp > /dev/null 2>&1 \
    || grep -qs "dump file path" "$dir"/bin/log/* 2> /dev/null; then
    crashed=yes
  fi
  if [ $crashed = yes ]; then
    mkdir -p "$work/bad/$lane.$n" && cp -r "$out" "$dir/bin/log" "$work/bad/$lane.$n/" 2> /dev/null || true
    echo "crash $status"
  elif ! grep -q '^recv [0-9]* 0200' "$out"; then
    mkdir -p "$work/bad/$lane.$n" && cp -r "$out" "$dir/bin/log" "$work/bad/$lane.$n/" 2> /dev/null || true
    echo "fail $status"
  else
    rm -f "$out"
    echo ok
  fi
}

lane_loop() {
  local lane=$1 n
  for ((n = lane; n <= starts; n += parallel)); do
    echo "$n $(start_once "$lane" "$n")"
  done
}

lanes=()
for lane in $(seq "$parallel"); do
  lane_loop "$lane" > "$work/lane$lane.result" &
  lanes+=($!)
done
wait "${lanes[@]}"
cat "$work"/lane*.result > "$work/results.txt"
total=$(wc -l < "$work/results.txt")
crashes=$(grep -c ' crash ' "$work/results.txt" || true)
failures=$(grep -c ' fail ' "$work/results.txt" || true)
echo "starts $total  crashes $crashes  failed $failures  (load average $(cut -d' ' -f1-3 /proc/loadavg))"
[ "$crashes" -gt 0 ] || [ "$failures" -gt 0 ] && echo "logs of the bad starts: $work/bad"
[ "$crashes" -eq 0 ] && [ "$failures" -eq 0 ]

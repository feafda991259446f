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

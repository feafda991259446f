#!/usr/bin/env bash
# Runs each display test by itself, again and again, beside stress-ng on the CPUs the script may
# use, and lists each test that failed once. Not part of CI. `shard` of `shards` takes every
# shards-th test from the shard-th, so two pairs of cores can share the list.
#
# Usage: taskset -c 4,5 scripts/display_alone.sh [repeats] [tree] [shard] [shards]
#        (defaults: 20, build, 1, 1). Needs stress-ng and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-20}
tree=${2:-build}
shard=${3:-1}
shards=${4:-1}
command -v stress-ng > /dev/null || { echo "stress-ng is missing" >&2; exit 1; }

stress-ng --cpu "$(nproc)" --switch 2 --timeout 0 --quiet > /dev/null 2>&1 &
stress_pid=$!
trap 'kill $stress_pid 2> /dev/null || true; wait 2> /dev/null || true' EXIT

log=$(mktemp /tmp/display-alone.XXXXXX)
start=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$tree" -L display -j1 --timeout 600 \
  --repeat until-fail:"$repeats" -I "$shard,,$shards" > "$log" 2>&1 || true
echo "$tree display tests, shard $shard of $shards, each run alone up to $repeats times:" \
  "$(grep -E "tests passed|tests failed" "$log" | tail -1 || echo "no summary")" \
  "in $(($(date +%s) - start)) s (load $(cut -d' ' -f1 /proc/loadavg)); log $log"
grep -E "^\s+[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Child aborted)\)" "$log" || true

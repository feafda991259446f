#!/usr/bin/env bash
# Runs every test suite several times in random order beside stress-ng and lists each test that
# failed at least once: the headless and display tests of build/, and those of build-asan when it
# was built (scripts/test-sanitized.sh). Both trees must be built first. Not part of CI.
#
# Usage: scripts/flake_hunt.sh [rounds] [jobs] [trees] [tests]   (defaults: 5, 8, "build build-asan", all)
# `tests` is a ctest -R pattern. stress-ng takes every CPU the script may use: under
# `taskset -c 6,7` the tests and stress-ng share those two cores. Needs stress-ng
# (apt-get install -y stress-ng) and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
jobs=${2:-8}
trees=${3:-build build-asan}
tests=${4:-}
command -v stress-ng > /dev/null || { echo "stress-ng is missing" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1

out=$(mktemp -d /tmp/flake-hunt.XXXXXX)
stress-ng --cpu "$(nproc)" --switch 2 --timeout 0 --quiet > /dev/null 2>&1 &
stress_pid=$!
trap 'kill $stress_pid 2> /dev/null || true; wait 2> /dev/null || true' EXIT

suites=()
for tree in $trees; do
  [ -d "$tree/tests" ] && suites+=("$tree headless" "$tree display")
done

run_suite() {
  local tree=$1 kind=$2 log=$3 select=(-LE display) wrap=()
  if [ "$kind" = display ]; then
    select=(-L display)
    wrap=(xvfb-run -a -s "-screen 0 1920x1080x24")
  fi
  [ -z "$tests" ] || select+=(-R "$tests")
  "${wrap[@]}" ctest --test-dir "$tree" --timeout 600 -j"$jobs" --schedule-random "${select[@]}" -E '_NOT_BUILT' \
    > "$log" 2>&1 || true
}

for round in $(seq "$rounds"); do
  for suite in "${suites[@]}"; do
    read -r tree kind <<< "$suite"
    log="$out/$tree-$kind-$round.log"
    start=$(date +%s)
    run_suite "$tree" "$kind" "$log"
    summary=$(grep -E "tests passed|tests failed" "$log" | tail -1 || true)
    echo "round $round  $tree $kind  $(($(date +%s) - start)) s  ${summary:-no summary}  (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done

echo "== tests that failed at least once (logs in $out):"
grep -h -E "^\s+[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Child aborted)\)" "$out"/*.log \
  | sed -E 's/^\s+[0-9]+ - //' | sort | uniq -c || echo "none"

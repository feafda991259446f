#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the headless ones, then the ones that need
# a display under Xvfb; then the tests of the code that reads peers' bytes again, built with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the stream, transport and room tests with
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
jobs=$(nproc)
# Every test has a time-out of its own; --timeout is the backstop for any that lacks one.
ctest --test-dir build --output-on-failure --timeout 600 -j"$jobs" -LE display
if ctest --test-dir build -N -L display | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure --timeout 600 -j"$jobs" -L display
fi
scripts/test-sanitized.sh
scripts/test-tsan.sh

#!/usr/bin/env bash
# The ThreadSanitizer build: the stream player, the transport, the room, the skin (whose image
# lists decode an animation's frames on a thread of their own) and the window layer (whose effect
# sounds load on a thread of their own), with their tests, built
# with ThreadSanitizer into build-tsan (a tree of its own: it cannot share a build with the address
# sanitizer). A race, or a thread never joined, fails the test program (exit 66).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache may reuse objects of another checkout of the same sources: paths are taken relative to here.
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE_THREAD=ON \
  -DORVANTA_BUILD_TESTS=ON -DORVANTA_BUILD_BENCH=OFF >/dev/null
programs=(orvanta_stream_tests orvanta_net_tests orvanta_room_tests skin_tests platform_win_tests)
# The build runs data tools that draw text on several threads and trip the text libraries' reports
# (see below): they do not fail it.
TSAN_OPTIONS="exitcode=0 report_bugs=0" ninja -C build-tsan "${programs[@]}" channel-sim
# The text libraries are not built with the sanitizer: their hand-overs are invisible to it.
export TSAN_OPTIONS="halt_on_error=0 suppressions=$PWD/scripts/tsan-suppressions.txt"
jobs=$(nproc)
# Test programs left out of this build show up as NOT_BUILT placeholders.
ctest --test-dir build-tsan --output-on-failure --timeout 900 -j"$jobs" -LE display -E '_NOT_BUILT'
if ctest --test-dir build-tsan -N -L display -E '_NOT_BUILT' | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build-tsan --output-on-failure --timeout 900 \
    -j"$jobs" -L display -E '_NOT_BUILT'
fi

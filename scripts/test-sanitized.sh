#!/usr/bin/env bash
# The sanitizer build: the transport, the dispatcher, the host link, web replies, the skin and image
# readers, the window endpoint and Game's packets, with their tests, built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan. A memory error or undefined behaviour fails the test.
# Leak checking is off: fontconfig keeps its caches to the end on purpose. The crash tests crash on
# purpose and are not part of this build.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache may reuse objects of another checkout of the same sources: paths are taken relative to here.
export CCACHE_BASEDIR="$PWD"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=ON -DORVANTA_BUILD_TESTS=ON \
  -DORVANTA_BUILD_BENCH=OFF >/dev/null
programs=(orvanta_net_tests orvanta_app_tests orvanta_resources_tests orvanta_room_tests skin_tests
          platform_gfx_tests platform_win_tests platform_net_tests game_core_tests
          orvanta_startup_display_tests skin_display_tests pixmap_exit_test
          orvanta_gift_panel_tests orvanta_effects_tests orvanta_overlay_players_tests orvanta_red_packet_tests
          orvanta_room_events_tests orvanta_lucky_door_tests orvanta_game_list_tests orvanta_free_present_tests
          game_window_tests game_shell_tests game_process_tests)
ninja -C build-asan "${programs[@]}" Orvanta Game host-sim web-sim channel-sim win_peer skin_files orvanta-rcdb art
jobs=$(nproc)
# Test programs left out of this build show up as NOT_BUILT placeholders.
ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$jobs" -LE display -E '_NOT_BUILT'
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$jobs" -L display \
  -E '_NOT_BUILT'

#!/usr/bin/env bash
# Configures and builds everything into build/ (the program folder is build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache may reuse objects of another checkout of the same sources: paths are taken relative to here.
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_BUILD_TESTS=ON -DORVANTA_BUILD_BENCH=ON >/dev/null
ninja -C build

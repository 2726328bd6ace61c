#!/usr/bin/env bash
# The game's long run under AddressSanitizer and UndefinedBehaviorSanitizer:
# the title with its demos and fights on E1L1, loop after loop, for the game
# time given in minutes (default 10; 0 runs the short form that the test
# script's sanitizer pass runs). Builds only what it needs in build-asan.
#   scripts/longrun.sh [minutes]
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-${QUARN_LONGRUN_MINUTES:-10}}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_SANITIZE=address -DQUARN_BENCH=OFF >/dev/null
cmake --build build-asan -j "${QUARN_JOBS:-3}" --target quarn_longrun_tests
cd build-asan/tests
if [ "$minutes" = 0 ]; then
    exec ./quarn_longrun_tests
fi
QUARN_LONGRUN_MINUTES=$minutes exec ./quarn_longrun_tests

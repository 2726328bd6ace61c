#!/usr/bin/env bash
# Builds everything and runs every test: the full build, then the file
# readers under AddressSanitizer and the threaded code under ThreadSanitizer.
# Every build compiles each library's and test program's files several to a
# unit: a cold build on two cores takes half the time.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
configure() { cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${@:2}" >/dev/null; }

configure build -DCMAKE_UNITY_BUILD=ON
cmake --build build -j "$jobs"
# The game's journeys and its long run play for minutes: they run once, in
# the checking pass below, where the sanitizers watch them too.
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 -LE journey_sanitize

# Readers of untrusted files and their fuzz corpora, and the game's
# journeys (the episode and the replays played in the real game), under
# ASan and UBSan.
configure build-asan -DQUARN_SANITIZE=address -DQUARN_BENCH=OFF -DCMAKE_UNITY_BUILD=ON
cmake --build build-asan -j "$jobs" --target quarn_sanitize_targets
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L sanitize

# Code that several threads run at once, under TSan.
configure build-tsan -DQUARN_SANITIZE=thread -DQUARN_BENCH=OFF -DCMAKE_UNITY_BUILD=ON
cmake --build build-tsan -j "$jobs" --target quarn_thread_targets
ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 600 -L threads -R Concurrent

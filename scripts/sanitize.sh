#!/usr/bin/env bash
# The checks under the sanitizers, after scripts/build.sh: every fuzz target
# (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer and the
# leak check) over its seed corpus and a fixed series of further inputs, in
# build-fuzz/. With PORUKANE_ASAN=1 also the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, where any
# report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORUKANE_FUZZ=ON \
  -DPORUKANE_FUZZ_GAME_DIR="$PWD/build/game"
cmake --build build-fuzz -j"$jobs" --target fuzz
fuzz/run.sh -b build-fuzz -n 0 -r "${PORUKANE_FUZZ_RUNS:-2000}" "${PORUKANE_FUZZ_SECONDS:-15}"

if [ "${PORUKANE_ASAN:-0}" = 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORUKANE_SANITIZE=ON -DPORUKANE_BENCH=OFF
  cmake --build build-asan -j"$jobs"
  # Any report ends the program that made it (the build stops on the first
  # error already); leaks are checked at every exit, except those of the
  # system's libraries listed in cmake/lsan.supp.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:exitcode=23} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp} \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

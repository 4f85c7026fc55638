#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test.
# With --sanitize: the same in build-sanitize/, under AddressSanitizer and
# UndefinedBehaviorSanitizer. With --thread: the tests that run code on
# several threads (the checker's batches, the MPEG scan's helpers) in
# build-thread/, under ThreadSanitizer, without the window. With --win32:
# the Windows build and its tests under Wine (tools/test-win32.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--win32" ]; then
  exec tools/test-win32.sh
fi
tools/setup.sh --test
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLIPPVY_TESTS=ON -DKLIPPVY_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DKLIPPVY_SANITIZE=ON -DKLIPPVY_TESTS=ON -DKLIPPVY_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
fi
only=()
if [ "${1:-}" = "--thread" ]; then
  dir=build-thread
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLIPPVY_SANITIZE_THREAD=ON -DKLIPPVY_GUI=OFF -DKLIPPVY_TESTS=ON
         -DKLIPPVY_BENCH=OFF)
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  only=(-R 'Parallel|Thread|Helper|RandomStreams|ReadError|FilmStill|FilmThatShrinks')
fi
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${only[@]}"

#!/usr/bin/env bash
# Sets up what building and running needs, builds the window and the
# command-line checker into build/, and starts the window. Any arguments go
# to the window.
#   tools/run.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# A new build tree leaves out the tests and benchmarks, whose packages this
# set-up does not install; one that tools/test.sh made keeps them.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLIPPVY_TESTS=OFF -DKLIPPVY_BENCH=OFF
fi
cmake --build build -j"$(nproc)" --target klippvy klippvy-check
exec build/klippvy "$@"

#!/usr/bin/env bash
# Sets up, builds and runs every test: a Release build with the benchmarks, each run once as a
# test that it still works. With --sanitize, a Debug build with ASan and UBSan in build-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=build
flags=(-DCMAKE_BUILD_TYPE=Release -DCOFRIX_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCOFRIX_SANITIZE=ON)
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300

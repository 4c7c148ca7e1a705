#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan and UBSan, no windows) in build-fuzz, checks that
# fuzz/make_seeds.py still makes the seed corpus kept in fuzz/seeds, then runs every target for
# SECONDS each (default 60), two at a time, on a copy of its seeds. A crash, leak or timeout
# fails, printing the target's output and the input that did it.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]  (an hour each by hand: scripts/fuzz.sh 3600)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(DesktopLoadFuzzer DeviceLoadFuzzer EnvelopeFuzzer XmlImportFuzzer ConflictCopyFuzzer
    MergeFuzzer)
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCOFRIX_FUZZ=ON -DCOFRIX_GUI=OFF -DCOFRIX_TESTS=OFF > /dev/null
cmake --build build-fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 fuzz/make_seeds.py "$work/seeds"
diff -r fuzz/seeds "$work/seeds" || {
  echo "fuzz/seeds differs from what fuzz/make_seeds.py makes: run it into fuzz/seeds" >&2
  exit 1
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target: its own corpus, its findings under the work folder; the log kept for a failure.
run() {
  local target=$1
  local corpus="$work/corpus/$target" found="$work/found/$target"
  mkdir -p "$corpus" "$found"
  cp -r fuzz/seeds/"$target"/. "$corpus"
  if "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$found/" "$corpus" > "$work/$target.log" 2>&1; then
    echo "$target: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$work/$target.log" |
      grep -Eo '[0-9]+$') runs in ${seconds}s, $(find "$corpus" -type f | wc -l) inputs, nothing found"
    return 0
  fi
  {
    echo "== $target failed:"
    tail -n 60 "$work/$target.log"
    for input in "$found"/*; do
      [ -f "$input" ] || continue
      echo "== reproducer $(basename "$input") (base64), run: build-fuzz/fuzz/$target FILE"
      base64 "$input"
    done
  } >&2
  return 1
}

failed=0
pids=()
for target in "${targets[@]}"; do
  run "$target" &
  pids+=($!)
  if [ ${#pids[@]} -eq 2 ]; then
    wait "${pids[0]}" || failed=1
    wait "${pids[1]}" || failed=1
    pids=()
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed

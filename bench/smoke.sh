#!/usr/bin/env bash
# Runs a benchmark binary once per benchmark, as a check that each still works, not of its
# speed: fails when the binary fails or crashes, or when any benchmark reports an error.
# Usage: bench/smoke.sh BINARY [FILTER]
set -euo pipefail
binary=$1
filter=${2:-.}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$binary" --benchmark_min_time=0 --benchmark_filter="$filter" \
  --benchmark_out="$out" --benchmark_out_format=json
if grep -q '"error_occurred": true' "$out"; then
  echo "$(basename "$binary"): a benchmark failed:" >&2
  grep -B3 -A2 '"error_occurred": true' "$out" >&2
  exit 1
fi
runs=$(grep -c '"run_name"' "$out" || true)
if [ "$runs" -eq 0 ]; then
  echo "$(basename "$binary"): no benchmark matched $filter" >&2
  exit 1
fi
echo "$(basename "$binary"): $runs benchmarks ran once"

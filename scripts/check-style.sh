#!/usr/bin/env bash
# Formatting of every C++ file, and clang-tidy's checks (.clang-tidy) over the programs' sources
# through the compile database of a build folder. Usage: scripts/check-style.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: clean"

# Tests and benchmarks are left out: gtest's macros trip the naming rule, and their faults show
# as failing tests.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  "$PWD/(vault|xml|desktop|device|platform|cli|resources)/.*\.cpp$" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy: failed (whole output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean"

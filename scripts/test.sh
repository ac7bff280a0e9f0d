#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Usage: [SWIVELO_JOBS=N] scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true

# Jobs of the build and of the tests: SWIVELO_JOBS, else CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL, else every core.
jobs="${SWIVELO_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: SWIVELO_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a number of jobs above 0, not '$jobs'" >&2
  exit 2
fi

bash scripts/setup-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure

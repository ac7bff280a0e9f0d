#!/usr/bin/env bash
# Installs what is missing, builds the plug-in bundle and runs the main job:
# a generated stereo signal processed through the plug-in with its factory
# bank, written as a WAV file. The plug-in is loaded from the built bundle
# (Swivelo.vst/Contents/x86_64-linux/Swivelo.so) by the offline test host, as
# a host loads it. The effect needs no display (its editor is a process of
# its own, started only when a host opens the editor).
# Usage: [SWIVELO_JOBS=N] scripts/run.sh [output.wav]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out/swivelo-demo.wav}"
mkdir -p "$(dirname "$out")"

# Build jobs: SWIVELO_JOBS, else CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else
# every core.
jobs="${SWIVELO_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "run.sh: SWIVELO_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a number of jobs above 0, not '$jobs'" >&2
  exit 2
fi

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

module=build/Swivelo.vst/Contents/x86_64-linux/Swivelo.so
build/tools/swivelo-plugin-render "$out" --module "$module"

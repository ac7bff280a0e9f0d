#!/usr/bin/env bash
# Installs what is missing, builds the plug-in bundle and runs the main job:
# a generated stereo signal processed through the plug-in with its factory
# bank, written as a WAV file.
# Usage: scripts/run.sh [output.wav]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out/swivelo-demo.wav}"
mkdir -p "$(dirname "$out")"

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/tools/swivelo-render ]; then
  build/tools/swivelo-render "$out"
else
  echo "run: the renderer is not built yet; the build above is what stands" >&2
fi

#!/usr/bin/env bash
# Builds what is missing and makes the packages of the plug-in bundle in the
# build folder (cmake/Packaging.cmake):
#   swivelo_<version>-<release>_amd64.deb  Swivelo.vst in /usr/lib/vst
#   Swivelo-<version>-linux-x86_64.tar.gz  Swivelo.vst/ at its top, for ~/.vst
# Usage: [SWIVELO_JOBS=N] scripts/package.sh [build-dir] [extra cmake arguments for a new build folder...]
# Then: scripts/check-package.sh <build-dir>/swivelo_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true

# Build jobs: SWIVELO_JOBS, else CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else
# every core.
jobs="${SWIVELO_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "package.sh: SWIVELO_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a number of jobs above 0, not '$jobs'" >&2
  exit 2
fi

bash scripts/setup-deps.sh
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
# Everything the default target builds: the bundle, and the test programs
# that scripts/check-package.sh loads the packaged module with.
cmake --build "$build_dir" -j "$jobs"

# Packages of an earlier version would be taken for this one's.
rm -f "$build_dir"/swivelo_*_amd64.deb "$build_dir"/Swivelo-*-linux-x86_64.tar.gz
(
  cd "$build_dir"
  cpack -G DEB
  cpack -G TGZ
)
echo "packages:"
ls -l "$build_dir"/swivelo_*_amd64.deb "$build_dir"/Swivelo-*-linux-x86_64.tar.gz

#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Run as root. Idempotent: a second run only confirms what is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config binutils clang-format git
  libwxgtk3.2-dev libwxgtk-gl3.2-1
  libgl-dev libglu1-mesa-dev libx11-dev
  libgtk-3-dev libxfixes-dev libxtst-dev fonts-liberation
  libgtk2.0-0
  libfftw3-dev
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  xvfb xauth
  openbox
  libcairo2-dev libfontconfig-dev fonts-liberation
  clang libclang-rt-14-dev
  dpkg-dev lintian file
  sox python3-soundfile  # readers of the main job's WAV other than our own, for its test
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

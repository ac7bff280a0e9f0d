#!/usr/bin/env bash
# Fuzzes the editor channel's record decoders with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer. GCC has no libFuzzer, so
# this compiles the fuzz target with clang++ straight from the sources,
# outside the CMake build.
# Usage: scripts/fuzz-channel.sh [runs] [libFuzzer options...]
#   runs: inputs to try, default 1000000.
#   SWIVELO_FUZZ_BUILD_DIR: where the binary, the corpus and any crashing
#   input go (default build-fuzz).
# Exits non-zero when an input crashes, breaks a check or leaks.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
shift || true
build_dir="${SWIVELO_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup-deps.sh

mkdir -p "$build_dir/seeds" "$build_dir/corpus"
fuzzer="$build_dir/editor_message_fuzz"
clang++ -std=c++17 -O1 -g -Wall -Wextra -Isrc \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
  tests/fuzz/EditorMessageFuzz.cpp src/wrapper/channel/EditorMessage.cpp \
  -o "$fuzzer"

# One valid record of each kind, in the layout EditorMessage.h documents
# (little-endian, as both processes run on this x86-64 machine):
# type, 3 zero bytes, sequence (uint32), then id (int32) and value (float
# bits) or the window (uint64).
seed() {
  local name="$1"
  shift
  printf '%b' "$(printf '\\x%s' "$@")" >"$build_dir/seeds/$name"
}
seed begin-edit  01 00 00 00  01 00 00 00  07 00 00 00  00 00 00 00
seed set-value   02 00 00 00  02 00 00 00  07 00 00 00  00 00 00 3f # id 7, 0.5
seed set-value-0 02 00 00 00  02 00 00 00  08 00 00 00  00 00 00 00 # id 8, 0
seed set-value-1 02 00 00 00  03 00 00 00  6f 02 00 00  00 00 80 3f # id 623, 1.0
seed end-edit    03 00 00 00  04 00 00 00  07 00 00 00  00 00 00 00
seed closed      04 00 00 00  05 00 00 00  00 00 00 00  00 00 00 00
seed open        10 00 00 00  01 00 00 00  07 00 a0 03  00 00 00 00 # window 0x3a00007
seed close       11 00 00 00  02 00 00 00  00 00 00 00  00 00 00 00

# New inputs go to the corpus (kept between runs in the same folder); the
# seeds folder is only read.
"$fuzzer" -runs="$runs" -max_len=64 -print_final_stats=1 \
  -artifact_prefix="$build_dir/" "$@" "$build_dir/corpus" "$build_dir/seeds"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one fuzz target for a while: scripts/fuzz.sh TARGET SECONDS
#
# TARGET is one of fuzz/CMakeLists.txt's targets (profile_image,
# macro_block, path_read, profile_json, backup_json, firmware_image,
# sim_state). Builds it with
# clang and libFuzzer into build-fuzz/ when needed, starts from the seed
# corpus and the regression inputs, and keeps what it finds in
# build-fuzz/corpus/TARGET (inputs that reach new code) and
# build-fuzz/artifacts/ (inputs that broke a check or a sanitizer). A
# broken input worth keeping goes into fuzz/regressions/TARGET/ under a
# name that says what it does; the test run replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# != 2)); then
  echo "usage: $0 TARGET SECONDS" >&2
  exit 2
fi
target=$1 seconds=$2
if [[ ! -d fuzz/corpus/$target ]]; then
  echo "$0: no fuzz target named $target (see fuzz/CMakeLists.txt)" >&2
  exit 2
fi
build=${ORVIN_FUZZ_BUILD:-build-fuzz}
if [[ ! -f $build/CMakeCache.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIN_FUZZ=ON \
    -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_TOOLS=OFF -DORVIN_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"${ORVIN_FUZZ_JOBS:-4}" --target "${target}_fuzz" >/dev/null
# Longest input worth trying: what the target reads, and a little more.
case $target in
  path_read) max_len=7200 ;;
  backup_json) max_len=16384 ;;
  profile_json) max_len=8192 ;;
  firmware_image) max_len=4096 ;;
  sim_state) max_len=16384 ;;
  *) max_len=1100 ;;
esac
work=$build/corpus/$target
mkdir -p "$work" "$build/artifacts"
exec "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
  "$work" "fuzz/corpus/$target" "fuzz/regressions/$target"

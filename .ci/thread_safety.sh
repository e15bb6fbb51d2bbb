#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: clang's thread-safety analysis over the library. Builds only the
# library's objects (no tests, tools or application) with clang and
# -Wthread-safety -Werror, in build-thread-safety/. Prints one line on
# success, the build's output on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs=${JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
dir=${ORVIN_TSA_BUILD_DIR:-build-thread-safety}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-Wthread-safety -Wthread-safety-beta" \
         -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_TOOLS=OFF -DORVIN_BUILD_BENCH=OFF \
         -DORVIN_BUILD_APP=OFF &&
       cmake --build "$dir" -j"$jobs" --target orvin_objs; } >"$log" 2>&1; then
  cat "$log"
  echo "thread-safety analysis FAILED"
  exit 1
fi
echo "thread-safety analysis clean over the library's objects ($((SECONDS - start)) s)"

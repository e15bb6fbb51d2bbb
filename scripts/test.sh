#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up and builds what is shipped (scripts/setup.sh, with the same
# options, so build/ is reused as it is), then builds the rest (the tests,
# the benchmarks) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh "$@"
jobs=$(nproc)
((jobs > 8)) && jobs=8
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

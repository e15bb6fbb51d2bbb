#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up and builds what is shipped (scripts/setup.sh, with the same
# options, so build/ is reused as it is), then builds the rest (the tests,
# the benchmarks) and runs the whole test suite.
#   ./scripts/test.sh [--install] [extra cmake arguments]
# Installs no package unless given --install: without it, missing packages
# of scripts/packages.txt are named and the build goes on without them.
# ORVIN_JOBS sets the parallel jobs of the build and the suite (default:
# the cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
install=--no-install
if [[ ${1:-} == --install ]]; then
  install=""
  shift
fi
./scripts/setup.sh ${install:+"$install"} "$@"
jobs=${ORVIN_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The soak and lifetime tests at full size, on the build in build/ (or the
# directory given): 100,000 transfers of random exports under random
# faults, and 1,000 load/capture/unload cycles of the shared library.
#   scripts/soak.sh [BUILD_DIR] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export ORVIN_SOAK_TRANSFERS=100000 ORVIN_LIFETIME_CYCLES=1000
[[ -n ${2:-} ]] && export ORVIN_SOAK_SEED=$2
"$build/tests/orvin_tests" --gtest_filter='SoakTest.*'
LD_LIBRARY_PATH="$build/tests/fake_hidapi" "$build/tests/orvin_tests" \
  --gtest_filter='FakeHidapiLifetime*'

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the suite under ThreadSanitizer, then the thread-heavy tests
# (firmware update, capture, listener, the link's multi-threaded tests)
# shuffled and repeated in fresh processes (.ci/repeat.sh; .ci/windows.sh
# runs the same under wine). The end-to-end programs are built too
# (e2e_tsan runs them); the benchmarks and the API reference (build/ has
# them) are not.
set -euo pipefail
cd "$(dirname "$0")/../.."
.ci/quiet '' cmake -S . -B build-ci-tsan -DCMAKE_BUILD_TYPE=Debug -DORVIN_SANITIZE=thread \
  -DORVIN_BUILD_BENCH=OFF -DORVIN_BUILD_E2E=ON -DORVIN_BUILD_DOCS=OFF -DORVIN_WERROR=ON
.ci/quiet '' cmake --build build-ci-tsan -j"${BG_JOBS:-4}"
.ci/quiet "tests passed|tests failed|Total Test time" \
  ctest --test-dir build-ci-tsan --output-on-failure -j"${JOBS:-8}"
REPEAT_JOBS=${JOBS:-8} bash .ci/repeat.sh build-ci-tsan/tests/orvin_tests

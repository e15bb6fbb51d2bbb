#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Line and branch coverage of the test suite (gcov, summarised by gcovr):
# builds the suite with --coverage in its own directory, runs it, prints
# the summary and writes an HTML report. A figure to read, not a gate.
#   scripts/coverage.sh [build-dir]   (default build-coverage; report in
#                                      BUILD/coverage/index.html)
# ORVIN_SANITIZE (e.g. address,undefined) builds with those sanitizers as
# well, so that one build and one run of the suite give both the
# sanitizers' verdict and the figure (CI does so). JOBS sets the compile
# jobs (default: the cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-coverage}
jobs=$(nproc)
((jobs > 8)) && jobs=8
build_jobs=${JOBS:-$jobs}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The desktop application, the benchmarks and the end-to-end suite (which
# runs only in the VM) are left out: what is measured is the library, the
# forms, the loader and orvinctl under the suite.
# The counters are updated atomically: the suite's threads (the firmware
# update, the capture reader, the listener) otherwise lose increments, and
# gcov then prints counts that do not add up (a call "returned -8"), which
# gcovr cannot read. The system's headers (the standard library, the JSON
# and command-line libraries, GoogleTest) are not instrumented: the figure
# is of our files, and their counters made each orvinctl process the suite
# starts twice as slow to run and to end.
flags="--coverage -fprofile-update=atomic -fprofile-exclude-files=^/usr/"
{ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORVIN_SANITIZE="${ORVIN_SANITIZE:-}" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="--coverage" -DCMAKE_SHARED_LINKER_FLAGS="--coverage" \
    -DORVIN_BUILD_APP=OFF -DORVIN_BUILD_BENCH=OFF -DORVIN_BUILD_E2E=OFF -DORVIN_BUILD_DOCS=OFF &&
  cmake --build "$build" -j"$build_jobs"; } >"$log" 2>&1 || { cat "$log"; exit 1; }
# Counts of an earlier run would add up with this one's.
find "$build" -name '*.gcda' -delete
# What libgcov says when a program ends (a counts file it cannot write or
# merge) goes to a file of its own, not to the program's standard error,
# which the suite's tests read: a test that limits orvinctl's file size
# (a backup that fails half way) also stops its counts files being written,
# and the next program to merge them complains.
mkdir -p "$build/coverage"
gcov_errors=$(realpath -m "$build/coverage/libgcov-errors.log")
rm -f "$gcov_errors"
GCOV_ERROR_FILE="$gcov_errors" ctest --test-dir "$build" --output-on-failure -j"$jobs" \
  >"$log" 2>&1 || { cat "$log"; exit 1; }
grep -E "tests passed|tests failed" "$log"
if [[ -s $gcov_errors ]]; then
  echo "coverage: libgcov could not write or merge counts $(wc -l <"$gcov_errors") times (programs stopped by a limit; $gcov_errors)"
fi

# A line gcov writes that gcovr cannot parse is skipped (and named on
# stderr), not fatal: the figure is a reading. gcovr's worker threads hang
# when one of them fails, so it is given a time limit all the same.
timeout 600 gcovr --root . --object-directory "$build" -j"$jobs" --gcov-ignore-parse-errors \
  --filter 'core/' --filter 'device/' --filter 'platform/' --filter 'api/' --filter 'settings/' \
  --filter 'image/' --filter 'profile/' \
  --filter 'buttons/' --filter 'firmware/' --filter 'notify/' --filter 'forms/' \
  --filter 'hosts/' --filter 'tools/' --filter 'sim/' \
  --exclude-unreachable-branches --exclude-throw-branches \
  --print-summary --html-details "$build/coverage/index.html" >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
grep -E "^(lines|branches|functions):" "$log"
echo "coverage report: $build/coverage/index.html"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Repetition check of the thread-heavy tests: runs them again and again,
# shuffled, each batch in a fresh process, so that a race between the
# library's threads (firmware update, capture, listener) and the host's
# shows up as a failure instead of once in a while.
#
#   .ci/repeat.sh PROGRAM [RUNNER...]
#
# PROGRAM is a test program of the suite; RUNNER, when given, runs it (e.g.
# cmake/wine-run.sh for a Windows build). REPEAT_JOBS processes run at once
# (default 2). Prints one line per group on success; on failure the output
# of every failed process, and exits 1.
set -euo pipefail

program=$1
shift
runner=("$@")
jobs=${REPEAT_JOBS:-2}
# A process runs a few repetitions of a few tests that each take
# milliseconds (capture reads pause for real); a process still running
# after this long hangs.
process_limit=180

# name | gtest filter | processes | repetitions per process
groups=(
  "firmware update and link threads|FirmwareUpdateTest.*:BootLoaderCommandTest.*:ThreadsTest.*:FrameTest.*:MacroBlockTest.TakesTheApiLock*:ParameterTest.FirmwareVersionOnTheLinkReopenedAfterAnUpdate:DeviceChangeTest.*|20|5"
  "capture and listener threads|CaptureTest.*:CaptureThreadTest.*:WindowsListenerTest.*|4|5"
)

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs process number $1 of a group; its output and exit code go to files.
run_one() {
  local n=$1 filter=$2 repeat=$3 rc=0
  timeout "$process_limit" "${runner[@]}" "$program" --gtest_filter="$filter" \
    --gtest_repeat="$repeat" --gtest_shuffle --gtest_random_seed="$((n * 7919 % 99991 + 1))" \
    --gtest_brief=1 </dev/null >"$logs/$n.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$n.rc"
}

failed=0
for group in "${groups[@]}"; do
  IFS='|' read -r name filter processes repeat <<<"$group"
  rm -f "$logs"/*
  started=$SECONDS
  for ((n = 1; n <= processes; n++)); do
    run_one "$n" "$filter" "$repeat" &
    if ((n % jobs == 0)); then wait; fi
  done
  wait
  bad=()
  for ((n = 1; n <= processes; n++)); do
    rc=$(cat "$logs/$n.rc")
    # A program in which no test matched the filter runs nothing: a group
    # that exists on one platform only still needs one test that ran.
    if [[ $rc -ne 0 ]] || ! grep -q 'PASSED' "$logs/$n.log"; then bad+=("$n"); fi
  done
  if ((${#bad[@]} == 0)); then
    tests=$(grep -ao 'PASSED[^0-9]*[0-9]*' "$logs/1.log" | grep -o '[0-9]*$' | tail -1)
    echo "$name: ${tests:-?} tests x $((processes * repeat)) repetitions in $processes processes passed ($((SECONDS - started)) s)"
  else
    failed=1
    echo "$name: ${#bad[@]} of $processes processes failed ($((processes * repeat)) repetitions, filter $filter)"
    for n in "${bad[@]}"; do
      echo "---- process $n: exit code $(cat "$logs/$n.rc") (timeout $process_limit s gives 124)"
      cat "$logs/$n.log"
    done
  fi
done
exit "$failed"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program of the cross build under wine (ctest's emulator).
# The 32-bit wine of Debian 12 now and then dies of a segmentation fault of
# its own while a program exits (exit code 139, after the program's output
# is complete; measured at 3 in 360 runs of a test program under
# parallel load, never with the 64-bit one). Such a run is repeated, twice
# at most; every other outcome is passed on as it is.
for try in 1 2 3; do
  wine "$@"
  rc=$?
  [ "$rc" -ne 139 ] && exit "$rc"
  echo "wine-run: wine crashed (exit code 139), run $try of 3" >&2
done
exit "$rc"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Guards the binary interface of liborvin_dll.so.0 and liborvin_dll_sim.so.0
# against the baselines in abi/ (abigail's abidw output).
#   scripts/abi.sh --check  [build-dir]  compare the built libraries with abi/
#   scripts/abi.sh --update [build-dir]  write the built libraries' ABI to abi/
# The libraries must be built with debug information (the default
# RelWithDebInfo build of ./scripts/setup.sh). Only what the public headers
# declare and the libraries export is recorded: the exported functions, and
# the records and types they take and return.
#
# The check fails on any change but an added function: a removed export, a
# changed signature, a record whose size or members changed. Added functions
# are shown and pass; the baseline is refreshed with --update after a merge
# that adds some (the rule is in docs/abi.md).
set -euo pipefail
# grep -q on a pipe that reads all of it first: grep -q stops at the first
# match, and the program still writing into the pipe then fails with
# SIGPIPE, which pipefail makes the pipeline's status.
matches() { grep "$@" <<<"$(cat)"; }
cd "$(dirname "$0")/.."

mode=${1:-}
build=${2:-build}
if [[ $mode != --check && $mode != --update ]]; then
  echo "usage: $0 --check|--update [build-dir]" >&2
  exit 2
fi

# No source locations, parameter names, build paths or DT_NEEDED: the
# baseline changes only when the interface does.
abidw_options=(--headers-dir include --drop-private-types --exported-interfaces-only
  --no-corpus-path --no-show-locs --no-comp-dir-path --no-elf-needed
  --no-parameter-names --type-id-style hash)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

status=0
for lib in orvin_dll orvin_dll_sim; do
  so="$build/lib$lib.so.0"
  if [[ ! -e $so ]]; then
    echo "abi: $so is not built" >&2
    exit 2
  fi
  if ! readelf -S "$so" | matches -q '\.debug_info'; then
    echo "abi: $so has no debug information; build it with -DCMAKE_BUILD_TYPE=RelWithDebInfo" >&2
    exit 2
  fi
  # The translation units carry their source path; keep it relative.
  abidw "${abidw_options[@]}" --out-file "$tmp/$lib.abi" "$so"
  sed -i "s|path='$PWD/|path='|" "$tmp/$lib.abi"

  if [[ $mode == --update ]]; then
    cp "$tmp/$lib.abi" "abi/$lib.abi"
    echo "abi/$lib.abi written from $so"
    continue
  fi

  # abidiff's exit status: bit 0 error, bit 1 usage, bit 2 a change, bit 3
  # an incompatible change. It calls a record's new size only "a change",
  # so any change fails here except added functions, left out of the
  # second comparison by --no-added-syms.
  rc=0
  abidiff "abi/$lib.abi" "$tmp/$lib.abi" >"$tmp/$lib.report" 2>&1 || rc=$?
  if ((rc == 0)); then
    echo "abi: lib$lib.so.0 matches abi/$lib.abi"
    continue
  fi
  if ((rc & 3)); then
    cat "$tmp/$lib.report" >&2
    echo "abi: abidiff could not compare lib$lib.so.0 (status $rc)" >&2
    exit 2
  fi
  rc=0
  abidiff --no-added-syms "abi/$lib.abi" "$tmp/$lib.abi" >/dev/null 2>&1 || rc=$?
  if ((rc == 0)); then
    echo "abi: lib$lib.so.0 adds to abi/$lib.abi (compatible; refresh with $0 --update):"
    sed 's/^/  /' "$tmp/$lib.report"
  else
    echo "abi: lib$lib.so.0 changes the interface of abi/$lib.abi incompatibly:" >&2
    sed 's/^/  /' "$tmp/$lib.report" >&2
    status=1
  fi
done
if ((status)); then
  echo "abi: an incompatible change needs a new soname (docs/abi.md); if it is meant," \
    "bump it and run $0 --update" >&2
fi
exit "$status"

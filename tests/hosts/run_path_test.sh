#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program of the build tree, and the same program installed, finds its
# libraries only where its run path says, never in the working folder:
# every run path entry is absolute (an empty or relative one is read from
# the working folder), and with libraries planted in the working folder
# the loader does not even try them.
#   run_path_test.sh BUILD_DIR PROGRAM...   (PROGRAM relative to BUILD_DIR)
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd" "$work/prefix"
cmake --install "$build" --prefix "$work/prefix" --component tool >/dev/null

check() {
  local program=$1 entries entry
  entries=$(readelf -d "$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  # An empty list is a program with no run path (the installed one).
  if [[ -n $entries ]]; then
    IFS=: read -r -a list <<<"$entries:"
    for entry in "${list[@]}"; do
      [[ $entry == /* ]] || { echo "$program: run path entry '$entry' is not absolute ($entries)"; return 1; }
    done
  fi
  # Every library the program needs, planted in the working folder.
  for lib in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') liborvin_dll_sim.so.0; do
    echo "not a library" >"$work/cwd/$lib"
  done
  local trace
  trace=$(cd "$work/cwd" && { LD_DEBUG=libs "$program" --simulate status 2>&1 >/dev/null || true; })
  if grep -E "trying file=([^/]|$work/cwd)" <<<"$trace"; then
    echo "$program looked for a library in the working folder"
    return 1
  fi
  echo "$program: run path '${entries:-none}', nothing tried in the working folder"
}

for program; do
  check "$build/$program"
  check "$work/prefix/bin/$(basename "$program")"
done

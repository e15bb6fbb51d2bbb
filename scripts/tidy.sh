#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy with the repository's .clang-tidy over the library's sources
# and the JSON forms, with the compiler flags of a configured build
# (build/ by default). Every finding is an error.
#   scripts/tidy.sh [build-dir]        TIDY_JOBS sets the parallel runs (2)
# A build compiled as unity batches (ORVIN_UNITY_BUILD) lists the batches in
# its compile_commands.json, not the files, so the compile commands come
# from a configure of their own beside it (BUILD-tidy, ORVIN_UNITY_BUILD off,
# the build's flags; nothing is built there).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "tidy: $build is not a configured build; configure it first" >&2
  exit 2
fi
db=$build-tidy
cxxflags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
cflags=$(sed -n 's/^CMAKE_C_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
if ! out=$(cmake -S . -B "$db" -DORVIN_UNITY_BUILD=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_C_FLAGS="$cflags" -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_APP=OFF \
  -DORVIN_BUILD_BENCH=OFF -DORVIN_BUILD_DOCS=OFF 2>&1); then
  printf '%s\n' "$out"
  echo "tidy: configuring $db failed" >&2
  exit 2
fi
mapfile -t files < <(python3 - "$db/compile_commands.json" "$PWD" <<'PY'
import json, sys
root = sys.argv[2] + "/"
dirs = ("core", "device", "platform", "api", "settings", "image", "profile", "buttons", "firmware", "notify", "forms")
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    if f.startswith(root) and f[len(root):].split("/")[0] in dirs:
        print(f)
PY
)
# The library's and the forms' files are about 45: far fewer means the
# compile commands did not name them.
if ((${#files[@]} < 40)); then
  echo "tidy: only ${#files[@]} of the library's and the forms' files in $db/compile_commands.json" >&2
  exit 2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$db" -j"${TIDY_JOBS:-2}" "${files[@]}" >"$log" 2>&1 || status=$?
# Only the findings and what they point at, not the per-file chatter.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^(clang-tidy|[0-9]+ warnings? generated|Suppressed|Use -header-filter|Running clang-tidy|Enabled checks| +[a-z]|$)' || true
if ((status)); then
  echo "tidy: findings in ${#files[@]} files (see above)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"

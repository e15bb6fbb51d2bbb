#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy with the repository's .clang-tidy over the library's sources
# and the JSON forms, with the compile commands of a configured build
# (build/ by default; CMake writes compile_commands.json there). Every
# finding is an error.
#   scripts/tidy.sh [build-dir]        TIDY_JOBS sets the parallel runs (2)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy: $build/compile_commands.json is missing; configure the build first" >&2
  exit 2
fi
mapfile -t files < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, sys
root = sys.argv[2] + "/"
dirs = ("core", "device", "settings", "profile", "buttons", "firmware", "notify", "forms")
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    if f.startswith(root) and f[len(root):].split("/")[0] in dirs:
        print(f)
PY
)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j"${TIDY_JOBS:-2}" "${files[@]}" >"$log" 2>&1 || status=$?
# Only the findings and what they point at, not the per-file chatter.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^(clang-tidy|[0-9]+ warnings? generated|Suppressed|Use -header-filter|Running clang-tidy|Enabled checks| +[a-z]|$)' || true
if ((status)); then
  echo "tidy: findings in ${#files[@]} files (see above)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"

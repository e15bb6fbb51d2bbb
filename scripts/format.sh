#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-format over every C and C++ file of the repository, with the
# project's .clang-format (include/ has its own).
#   scripts/format.sh --check   list the files whose layout differs, show
#                               the difference, fail if there is one
#   scripts/format.sh --fix     rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
if [[ $mode != --check && $mode != --fix ]]; then
  echo "usage: $0 --check|--fix" >&2
  exit 2
fi

mapfile -t files < <(git ls-files '*.c' '*.h' '*.cc' '*.cpp' '*.hpp')
if [[ $mode == --fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P4 -n20 clang-format -i
  echo "format: ${#files[@]} files laid out"
  exit 0
fi

tmp=$(mktemp)
bad=0
for f in "${files[@]}"; do
  if ! clang-format "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - >"$tmp" 2>&1; then
    cat "$tmp"
    bad=$((bad + 1))
  fi
done
rm -f "$tmp"
if ((bad)); then
  echo "format: $bad of ${#files[@]} files differ from .clang-format; run $0 --fix" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the names the built shared library exports with the export list.
#   check_exports.sh LIBRARY LIST [--allow-missing]
# Fails on any exported name not in the list, and on any listed name the
# library does not export (with --allow-missing those are only reported).
set -euo pipefail
lib=$1
list=$2
mode=${3:-}

defined=$(nm -D --defined-only "$lib" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u)
expected=$(grep -Ev '^[[:space:]]*(#|$)' "$list" | sort -u)
extra=$(comm -23 <(echo "$defined") <(echo "$expected"))
missing=$(comm -13 <(echo "$defined") <(echo "$expected"))

status=0
if [[ -n "$extra" ]]; then
  echo "exported but not in $list:"
  printf '%s\n' "$extra" | sed 's/^/  /'
  status=1
fi
if [[ -n "$missing" ]]; then
  echo "listed in $list but not exported:"
  printf '%s\n' "$missing" | sed 's/^/  /'
  [[ "$mode" == "--allow-missing" ]] || status=1
fi
if ((status == 0)); then
  echo "exports: $(echo "$defined" | wc -l) names, all in the list"
fi
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed JSON Schema files as a user's validator sees them: Debian's
# jsonschema command, with no network, validates what orvinctl writes
# against each schema (the schemas find their neighbours by file name in
# the folder given as --base-uri) and refuses documents of the wrong form.
# Usage: schema_cli_test.sh ORVINCTL SCHEMA_DIR
set -u
orvinctl=$1
dir=$(cd "$2" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without a network namespace of its own (no unshare, or not allowed), the
# validator runs as it is: the schemas name no host, so it has none to reach.
offline=()
unshare -n true 2>/dev/null && offline=(unshare -n)
validate() {  # validate SCHEMA FILE...
  local schema=$1 args=()
  shift
  for f in "$@"; do args+=(-i "$f"); done
  "${offline[@]}" jsonschema --base-uri "file://$dir/" "${args[@]}" "$dir/$schema" 2>&1
}

export ORVIN_SIM_STATE=$work/sim.state
"$orvinctl" --simulate backup "$work/backup.json" >/dev/null || fail "backup"
"$orvinctl" --simulate profile export 2 "$work/profile.json" >/dev/null || fail "profile export"
n=0
while read -r line; do
  n=$((n + 1))
  printf '%s\n' "$line" >"$work/line$n.json"
done < <(
  "$orvinctl" --simulate --json status
  "$orvinctl" --simulate --json info
  "$orvinctl" --simulate --json set rate 1 500
  "$orvinctl" --simulate --json profile show 1
  "$orvinctl" --simulate --json sim status
  "$orvinctl" --simulate --json set rate 4 500 2>&1 >/dev/null | tail -n 1
)
((n == 6)) || fail "expected 6 output lines, got $n"

out=$(validate backup.schema.json "$work/backup.json") || fail "the backup: $out"
out=$(validate profile.schema.json "$work/profile.json") || fail "the profile: $out"
out=$(validate orvinctl-output.schema.json "$work"/line*.json) || fail "the output lines: $out"

# Wrong documents, each refused by each schema.
printf '%s\n' '{"nonsense":1}' '{}' '[]' '"text"' '{"dllVersion":50,"extra":1}' \
  '{"error":"x","exitCode":0}' >"$work/wrong.txt"
i=0
while read -r doc; do
  i=$((i + 1))
  printf '%s\n' "$doc" >"$work/wrong$i.json"
  for schema in backup.schema.json profile.schema.json orvinctl-output.schema.json; do
    validate "$schema" "$work/wrong$i.json" >/dev/null && fail "$schema accepts $doc"
  done
done <"$work/wrong.txt"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "jsonschema validates what orvinctl writes and refuses $i wrong documents, offline"

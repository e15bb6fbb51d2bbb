#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sources that join a unity batch (the library's objects, the
# simulated mouse, the forms, orvinctl, the desktop application and the
# test program) are compiled many to one translation unit, so what one
# file declares at namespace scope reaches the files after it. Checked:
# - each source opens only the namespace of its folder: orvin::FOLDER or
#   one inside it (hosts/: orvin::host; tests/: orvin::test), so that the
#   private names of two folders never share a scope;
# - no `using namespace` and no namespace alias at namespace scope (column
#   0, as the sources are formatted): either would reach the later files
#   of the batch. Inside a function they are fine.
# The sources named in scripts/unity_known.txt (each finding without its
# line number) are known and are to be brought in line; a finding not
# listed there fails the check, and so does a listed one that is gone (the
# list is then shortened). Exits 1 with each offending line.
#   scripts/check_unity.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

known=scripts/unity_known.txt
findings=$(mktemp)
trap 'rm -f "$findings"' EXIT

find_all() {
while IFS= read -r file; do
  folder=${file%%/*}
  case $folder in
    hosts) want="host" ;;
    tests) want="test" ;;
    *) want=$folder ;;
  esac
  while IFS=: read -r line text; do
    name=$(sed -E 's/^namespace (orvin(::[A-Za-z_0-9]+)*).*/\1/' <<<"$text")
    if [[ $name != "orvin::$want" && $name != orvin::$want::* ]]; then
      echo "$file:$line: namespace $name in $folder/ (expected orvin::$want)"
    fi
  done < <(grep -nE '^namespace orvin(::[A-Za-z_0-9]+)* *\{' "$file" || true)
  while IFS=: read -r line text; do
    echo "$file:$line: at namespace scope, reaches the rest of the batch: $text"
  done < <(grep -nE '^(using namespace |namespace [A-Za-z_0-9]+ *=)' "$file" || true)
done < <(git ls-files -- 'core/*.cpp' 'device/*.cpp' 'settings/*.cpp' 'profile/*.cpp' \
  'buttons/*.cpp' 'firmware/*.cpp' 'notify/*.cpp' 'image/*.cpp' 'sim/*.cpp' 'forms/*.cpp' \
  'api/*.cpp' 'tools/*.cpp' 'app/*.cpp' 'tests/*.cpp' ':!tests/e2e/*' ':!tests/autoprofile/*')
}

find_all >"$findings"
status=0
# FILE:LINE: MESSAGE, judged as FILE: MESSAGE.
while IFS= read -r finding; do
  if ! grep -qxF -- "$(sed -E 's/^([^:]+):[0-9]+:/\1:/' <<<"$finding")" "$known"; then
    echo "$finding"
    status=1
  fi
done <"$findings"
while IFS= read -r entry; do
  [[ -z $entry || $entry == \#* ]] && continue
  # grep reads all of its input (no -q): stopping at the first match would
  # end sed with SIGPIPE, which pipefail makes the pipeline's failure.
  if ! sed -E 's/^([^:]+):[0-9]+:/\1:/' "$findings" | grep -xF -- "$entry" >/dev/null; then
    echo "no longer found, to be removed from $known: $entry"
    status=1
  fi
done <"$known"
((status == 0)) && echo "unity batches: $(wc -l <"$findings") known findings, no new one"
exit "$status"

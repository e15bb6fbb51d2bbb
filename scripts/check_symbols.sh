#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the built library against its Debian symbols file with
# dpkg-gensymbols: every export listed with the version that brought it,
# nothing exported that the file lacks, nothing listed that is gone. On a
# difference prints it and fails.
#   check_symbols.sh LIBRARY SYMBOLS_FILE VERSION
# A new export goes into the file as " Name@Base VERSION" (the first
# version that has it); removing one breaks hosts and needs a new soname.
set -euo pipefail
library=$(readlink -f "$1")
symbols=$(readlink -f "$2")
version=$3
package=$(basename "$symbols" .symbols)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: orvin\n\nPackage: %s\nArchitecture: any\n' "$package" >"$work/debian/control"
if ! (cd "$work" && dpkg-gensymbols -v"$version" -p"$package" -e"$library" -I"$symbols" \
  -O"$work/generated.symbols" -c4) >"$work/out" 2>&1; then
  cat "$work/out"
  echo "the exports of $library differ from $2 (see above)"
  exit 1
fi
echo "symbols: $(grep -c '^ ' "$symbols") exports of $(basename "$library") match $2"

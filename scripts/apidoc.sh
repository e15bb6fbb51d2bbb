#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the API reference (HTML) from the public headers with Doxygen;
# any warning (an undocumented export, record or member, a broken
# reference) fails the build.
#   scripts/apidoc.sh [output-dir]   (default build/apidoc; HTML in html/)
# The pages are plain HTML and CSS: Doxygen's bundled scripts are left
# out, so the package ships no copy of a JavaScript library.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/apidoc}
version=$(sed -n 's/^project(orvin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -rf "$out/html"
mkdir -p "$out"
ORVIN_APIDOC_DIR=$out ORVIN_VERSION=$version doxygen docs/Doxyfile
rm -f "$out/html/jquery.js" "$out/html/dynsections.js"
sed -i -e '/<script type="text\/javascript" src="\(jquery\|dynsections\)\.js"><\/script>/d' \
  "$out"/html/*.html
if grep -l '<script' "$out"/html/*.html >/dev/null; then
  echo "apidoc: a page still loads a script:" >&2
  grep -l '<script' "$out"/html/*.html >&2
  exit 1
fi
echo "apidoc: $(find "$out/html" -name '*.html' | wc -l) pages in $out/html"

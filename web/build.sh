#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the page: the library, the simulated mouse and the JSON forms in
# one WebAssembly module (Debian's emscripten), and the static site in
# build-web/site (the page's files beside the module's).
#   web/build.sh [build dir]        (default build-web)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-web}
jobs=${ORVIN_JOBS:-4}
# Debian's emscripten runs its optimiser on the machine's Node.js, which
# finds Debian's acorn only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  emcmake cmake -S "$root" -B "$build" -C "$here/wasm.cmake" > "$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
fi
cmake --build "$build" --target orvin_web -j"$jobs"
site=$build/site
rm -rf "$site"
mkdir -p "$site/js"
cp "$here"/index.html "$here"/app.css "$here"/sw.js "$here"/manifest.webmanifest "$site/"
cp "$here"/js/*.js "$site/js/"
# The app's icons are the desktop application's, drawn once (app/icons).
mkdir -p "$site/icons"
cp "$root"/app/icons/org.orvin.Config.svg "$site/icons/orvin.svg"
for size in 256 512; do cp "$root/app/icons/$size/org.orvin.Config.png" "$site/icons/orvin-$size.png"; done
cp "$build"/web/orvin_web.js "$build"/web/orvin_web.wasm "$build"/web/orvin_web.worker.js "$site/"
echo "site: $site"

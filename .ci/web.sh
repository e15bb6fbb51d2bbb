#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage of the web page: the library, the simulated mouse and the JSON
# forms built with Debian's emscripten into the static site
# (build-web/site), the native program that prints the native simulated
# mouse's wire log (build-web-native, unless ORVIN_WIRE_LOG names one
# already built: CI builds it in build/ with ORVIN_BUILD_WEB_TOOLS, so the
# library is not compiled natively a second time), puppeteer-core from the committed
# lock file (no browser downloaded: Debian's chromium runs the tests),
# and the headless-browser suite (web/tests/). Every build dir is made
# afresh; nothing is kept outside them and web/node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
jobs=${ORVIN_JOBS:-2}
export NODE_PATH=/usr/share/nodejs

# npm comes with this machine's Node.js; Debian's own nodejs leaves it to
# a package of its own.
if ! command -v npm >/dev/null; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends npm >/dev/null
fi
for tool in emcmake node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "web stage: $tool is missing (scripts/packages.txt)"; exit 1; }
done

rm -rf build-web build-web-native
ORVIN_JOBS=$jobs bash web/build.sh build-web
if [[ -n ${ORVIN_WIRE_LOG:-} ]]; then
  [[ -x $ORVIN_WIRE_LOG ]] || { echo "web stage: ORVIN_WIRE_LOG=$ORVIN_WIRE_LOG is not a program"; exit 1; }
  # orvinctl of the same build: the page's profile files go through it.
  export ORVIN_CTL=${ORVIN_CTL:-$(dirname "$ORVIN_WIRE_LOG")/../tools/orvinctl}
  [[ -x $ORVIN_CTL ]] || { echo "web stage: ORVIN_CTL=$ORVIN_CTL is not a program"; exit 1; }
else
  cmake -S . -B build-web-native -DORVIN_BUILD_WEB_TOOLS=ON -DORVIN_BUILD_TESTS=OFF \
    -DORVIN_BUILD_TOOLS=ON -DORVIN_BUILD_BENCH=OFF -DORVIN_BUILD_APP=OFF -DORVIN_BUILD_E2E=OFF \
    -DCMAKE_BUILD_TYPE=Release > build-web-native.log 2>&1 ||
    { cat build-web-native.log; exit 1; }
  rm -f build-web-native.log
  cmake --build build-web-native --target orvin_wire_log orvinctl orvin_dll_sim -j"$jobs"
  export ORVIN_CTL=$PWD/build-web-native/tools/orvinctl
fi

(cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# The screenshots go to the build dir in CI; the committed ones in
# docs/screenshots are made by `cd web && npm test`.
# The node test runner's report in full when a test fails, its count when
# none does.
report=build-web/page-tests.log
ORVIN_WEB_SHOTS=$PWD/build-web/screenshots node --test --test-concurrency=1 web/tests/ >"$report" 2>&1 ||
  { cat "$report"; exit 1; }
count() { sed -n "s/^# $1 //p" "$report"; }
echo "web stage: $(count tests) page tests in headless Chromium, $(count pass) passed, $(count fail) failed ($((SECONDS - start)) s)"

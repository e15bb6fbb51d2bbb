#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On demand (not in CI): the page through Chromium's WebHID and the real
# kernel. Boots the end-to-end VM (tests/e2e/vm), plugs in the virtual
# mouse on uhid, grants the page's origin the mouse with a managed policy
# (WebHidAllowDevicesForUrls) and has the page read the firmware version
# and write a setting through the library in WebAssembly.
#   web/tests/e2e/run.sh [--beside ROUNDS[:PHASES]] [BUILD_DIR]
#     (BUILD_DIR: default build/, with orvin_vmouse and orvinctl)
# --beside ROUNDS: then the page and orvinctl at once, ROUNDS saves of the
# page in each of three phases (webhid_vm.mjs says which), with the failures
# and wrong values of each program and the profiles the mouse was written;
# PHASES (default ABC) runs only the phases named (D: the page alone).
# Needs web/build.sh's site and web/node_modules (npm ci) first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
rounds=0
if [[ "${1:-}" == --beside ]]; then
  rounds=$2
  [[ "$rounds" =~ ^[0-9]+(:[ABCD]+)?$ ]] || { echo "run.sh: --beside takes ROUNDS[:PHASES], e.g. 100:BC" >&2; exit 2; }
  shift 2
fi
build=$(cd "${1:-$root/build}" && pwd)
[[ -x "$build/tests/e2e/orvin_vmouse" ]] || { echo "run.sh: build $build/tests/e2e/orvin_vmouse first" >&2; exit 2; }
# ORVIN_WEB_SITE: another built site (inside this checkout: the VM sees it).
site=${ORVIN_WEB_SITE:-$root/build-web/site}
[[ -f "$site/orvin_web.wasm" ]] || { echo "run.sh: run web/build.sh first" >&2; exit 2; }
[[ -d "$root/web/node_modules/puppeteer-core" ]] || { echo "run.sh: run npm ci in web/ first" >&2; exit 2; }
start=$SECONDS
mkdir -p "$root/build-web/e2e-vm"
rc=0
"$root/tests/e2e/vm/run_in_vm.sh" --timeout "${ORVIN_WEB_E2E_TIMEOUT:-900}" --work "$root/build-web/e2e-vm" -- \
  bash "$here/in_vm.sh" "$build" "$site" "$rounds" || rc=$?
echo "web end-to-end run: $((SECONDS - start)) s, exit $rc"
exit "$rc"

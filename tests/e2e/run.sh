#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the end-to-end checks (in_vm.sh) in a VM booted from this machine's
# kernel, on the library, tools and suite built in BUILD_DIR (default
# build/). Needs qemu-system-x86, linux-image-amd64, busybox-static, cpio,
# kmod, udev and hidapi's hidraw library installed.
#
#   tests/e2e/run.sh [BUILD_DIR]
#   ORVIN_E2E_ROUNDS=N: rounds of each program in the check of several
#   programs at once (default 200); ORVIN_E2E_TIMEOUT: the VM's limit in s.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
for f in liborvin_dll.so tools/orvinctl tests/e2e/orvin_e2e_tests tests/e2e/orvin_vmouse; do
  [[ -x "$build/$f" || -f "$build/$f" ]] || {
    echo "run.sh: $build/$f is missing; build with -DORVIN_BUILD_E2E=ON first" >&2
    exit 2
  }
done
# The run takes about 5 minutes under software emulation, 3.5 of them the
# 200 rounds of each of two programs at once (ORVIN_E2E_ROUNDS).
exec "$here/vm/run_in_vm.sh" --timeout "${ORVIN_E2E_TIMEOUT:-600}" --work "$build/e2e-vm" -- \
  bash "$here/in_vm.sh" "$build" "${ORVIN_E2E_ROUNDS:-200}"

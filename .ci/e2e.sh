#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the end-to-end suite on the real kernel stack. Boots this
# machine's Debian kernel in qemu (no KVM needed), with the virtual mouse
# on uhid, the library, hidapi and udev of this machine, and runs
# tests/e2e/in_vm.sh there. Reuses build/ from ./scripts/test.sh, adding
# the end-to-end targets. Prints a summary on success, the whole log on
# failure.
#
# ORVIN_E2E_SANITIZE=thread builds the library, orvinctl and the suite
# with ThreadSanitizer in build-e2e-tsan/ and runs the same checks there:
# real hidapi, the real udev listener and real threads under the race
# detector.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
jobs=$(nproc)
((jobs > 8)) && jobs=8

# What the VM needs: qemu, a kernel with its modules, busybox for the
# initramfs, cpio and kmod to build it, udev and systemd-udevd inside,
# setpriv (util-linux) for the user without access.
packages="qemu-system-x86 linux-image-amd64 busybox-static cpio kmod systemd udev util-linux
  libhidapi-hidraw0"
missing=()
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=build
configure=(-DORVIN_BUILD_E2E=ON)
if [[ -n "${ORVIN_E2E_SANITIZE:-}" ]]; then
  build="build-e2e-tsan"
  [[ "$ORVIN_E2E_SANITIZE" == thread ]] || { echo "e2e: only ORVIN_E2E_SANITIZE=thread" >&2; exit 2; }
  configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIN_SANITIZE=thread -DORVIN_BUILD_BENCH=OFF
    -DORVIN_BUILD_APP=OFF)
  # TCG without KVM runs the race detector slowly: more time for the VM,
  # and fewer rounds of the several programs at once.
  export ORVIN_E2E_TIMEOUT=${ORVIN_E2E_TIMEOUT:-900}
  export ORVIN_E2E_ROUNDS=${ORVIN_E2E_ROUNDS:-40}
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$build" "${configure[@]}" &&
       cmake --build "$build" -j"$jobs" --target orvin_dll orvinctl orvin_e2e_tests orvin_vmouse \
         orvin-autoprofile; } \
       >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
build_s=$((SECONDS - start))

if ! tests/e2e/run.sh "$build" >"$log" 2>&1; then
  cat "$log"
  echo "end-to-end suite FAILED after $((SECONDS - start)) s"
  exit 1
fi
grep -E "^(ok|FAILED):|tests from .* ran|PASSED|in_vm:" "$log" | sed 's/\x1b\[[0-9;]*m//g' | grep -E "ran\.|in_vm:"
echo "end-to-end suite${ORVIN_E2E_SANITIZE:+ (${ORVIN_E2E_SANITIZE} sanitizer)} passed in the VM: $((SECONDS - start)) s (build $build_s s)"

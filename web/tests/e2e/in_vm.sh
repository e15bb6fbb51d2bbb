#!/bin/bash
# SPDX-License-Identifier: MIT
# Inside the VM, as root: the virtual mouse on uhid, the policy that grants
# the page's origin the mouse, then the page in headless Chromium.
#   in_vm.sh BUILD_DIR SITE_DIR [ROUNDS[:PHASES]]
# ROUNDS: then the page beside orvinctl (webhid_vm.mjs), and what the
# mouse was sent.
set -u
build=$1
site=$2
rounds=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
if ! { modprobe uhid && modprobe hid-generic; }; then
  echo "in_vm: cannot load uhid and hid-generic"
  exit 1
fi
/lib/systemd/systemd-udevd --daemon >/dev/null 2>&1 || { echo "in_vm: systemd-udevd does not start"; exit 1; }
ip link set lo up 2>/dev/null || ifconfig lo 127.0.0.1 up 2>/dev/null || true
# The host's tree is read-only here: the policy folder gets a tmpfs.
mount -t tmpfs tmpfs /etc/chromium || { echo "in_vm: cannot mount over /etc/chromium"; exit 1; }
mkdir -p /etc/chromium/policies/managed
cat >/etc/chromium/policies/managed/orvin-webhid.json <<'JSON'
{"WebHidAllowDevicesForUrls": [{"devices": [{"vendor_id": 16156, "product_id": 10775},
  {"vendor_id": 16156, "product_id": 10774}], "urls": ["http://127.0.0.1:8080"]}]}
JSON
mkdir -p /tmp/home
export HOME=/tmp/home
"$build/tests/e2e/orvin_vmouse" >/tmp/vmouse.out 2>&1 &
vmouse=$!
for _ in $(seq 200); do grep -q ready /tmp/vmouse.out && break; sleep 0.05; done
udevadm settle
cat /tmp/vmouse.out
ls -l /dev/hidraw* 2>&1
node "$here/webhid_vm.mjs" "$site" "$rounds" "$build/tools/orvinctl"
rc=$?
kill "$vmouse" 2>/dev/null
wait "$vmouse" 2>/dev/null
# The mouse's own count: which profile each write went to.
[[ "${rounds%%:*}" != 0 ]] && sed -n 's/^/mouse: /; /sets after\|written/p' /tmp/vmouse.out
exit $rc

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one shell command inside a throw-away VM: Debian's own kernel
# (linux-image-amd64) under qemu without KVM, a tiny initramfs that mounts
# this machine's file system read-only over virtio-9p, so the programs,
# libraries and udev inside are the ones installed here. The command's
# output (stdout and stderr together) comes back on stdout, its exit code
# as this script's. A VM that does not finish within the timeout is killed
# (exit 124).
#
#   run_in_vm.sh [--timeout SECONDS] [--work DIR] -- COMMAND...
#
# COMMAND runs as root with /bin/sh, its working directory the current one,
# and sees a read-only host tree with a fresh /tmp, /run and /dev. Modules
# of the booted kernel are loaded from /lib/modules with modprobe.
set -euo pipefail

timeout_s=180
work=""
while (($#)); do
  case "$1" in
    --timeout) timeout_s=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: $0 [--timeout S] [--work DIR] -- COMMAND..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

kernel=$(find /boot -maxdepth 1 -name 'vmlinuz-*' 2>/dev/null | sort -V | tail -n 1 || true)
[[ -n "$kernel" ]] || { echo "run_in_vm: no kernel in /boot (install linux-image-amd64)" >&2; exit 125; }
kver=${kernel#/boot/vmlinuz-}
moddir=/lib/modules/$kver
[[ -d "$moddir" ]] || { echo "run_in_vm: no modules for $kver in $moddir" >&2; exit 125; }
[[ -r "$kernel" ]] || { echo "run_in_vm: $kernel is not readable" >&2; exit 125; }

work=${work:-${TMPDIR:-/tmp}/orvin-vm}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The initramfs: busybox, the modules the 9p mount needs, the init script.
# Rebuilt when the kernel or the init script changes.
initrd=$work/initrd-$kver.cpio.gz
stamp=$(sha256sum "$here/init.sh" | cut -c1-16)
if [[ ! -f "$initrd" || ! -f "$work/initrd.stamp" || "$(cat "$work/initrd.stamp")" != "$kver-$stamp" ]]; then
  root=$(mktemp -d "$work/initrd.XXXXXX")
  mkdir -p "$root"/{bin,proc,sys,dev,modules}
  cp /bin/busybox "$root/bin/busybox"
  cp "$here/init.sh" "$root/init"
  chmod 755 "$root/init"
  modules="netfs fscache 9pnet virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci 9pnet_virtio 9p"
  : >"$root/modules.order"
  for m in $modules; do
    f=$(modinfo -k "$kver" -n "$m" 2>/dev/null || true)
    [[ -n "$f" && "$f" != "(builtin)" ]] || continue
    case "$f" in
      *.ko.xz) xz -dc "$f" >"$root/modules/$m.ko" ;;
      *.ko.zst) zstd -dcq "$f" >"$root/modules/$m.ko" ;;
      *.ko.gz) gzip -dc "$f" >"$root/modules/$m.ko" ;;
      *) cp "$f" "$root/modules/$m.ko" ;;
    esac
    echo "$m" >>"$root/modules.order"
  done
  (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd.tmp"
  mv "$initrd.tmp" "$initrd"
  echo "$kver-$stamp" >"$work/initrd.stamp"
  rm -rf "$root"
fi

# The command, as a script on the host's file system the guest reads.
script=$(mktemp "$work/run.XXXXXX.sh")
log=$(mktemp "$work/console.XXXXXX.log")
trap 'rm -f "$script" "$log"' EXIT
{
  echo "cd $(printf '%q' "$PWD") 2>/dev/null || cd /"
  echo "export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root"
  printf '%q ' "$@"
  echo
} >"$script"

# The guest has a /tmp of its own; the folders of the host's /tmp that the
# run reads (this checkout, the work folder, the current folder) are bound
# back into it by name.
keep=""
for path in "$here" "$work" "$PWD"; do
  real=$(realpath "$path")
  [[ "$real" == /tmp/* ]] || continue
  name=${real#/tmp/}
  name=${name%%/*}
  [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || { echo "run_in_vm: cannot pass /tmp/$name into the VM" >&2; exit 125; }
  [[ ",$keep," == *",$name,"* ]] || keep+="${keep:+,}$name"
done

rc=0
timeout --kill-after=5 "$timeout_s" qemu-system-x86_64 \
  -accel tcg -m 768 -smp 1 -no-reboot -nodefaults -display none \
  -serial file:"$log" \
  -kernel "$kernel" -initrd "$initrd" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init orvin.guest=$here/guest.sh orvin.run=$script${keep:+ orvin.keep=$keep}" \
  -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
  </dev/null >/dev/null 2>"$work/qemu.err" || rc=$?

tr -d '\r' <"$log" | sed -n '/^ORVIN-VM-BEGIN$/,/^ORVIN-VM-EXIT /{/^ORVIN-VM-BEGIN$/d;/^ORVIN-VM-EXIT /d;p}'
status=$(tr -d '\r' <"$log" | sed -n 's/^ORVIN-VM-EXIT \([0-9]*\)$/\1/p' | tail -n 1)
if [[ -n "$status" ]]; then
  exit "$status"
fi
if ((rc == 124 || rc == 137)); then
  echo "run_in_vm: the VM did not finish within ${timeout_s}s" >&2
  exit 124
fi
echo "run_in_vm: the VM ended without the command's exit code (qemu $rc); console:" >&2
tr -d '\r' <"$log" | tail -n 40 >&2
cat "$work/qemu.err" >&2
exit 125

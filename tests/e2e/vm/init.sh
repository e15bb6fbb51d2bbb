#!/bin/busybox sh
# SPDX-License-Identifier: MIT
# shellcheck shell=dash
# First process of the test VM: mounts the host's file system read-only
# over virtio-9p, gives it a fresh /proc, /sys, /dev, /run and /tmp of the
# guest's own and makes it the root; guest.sh, from there, runs the
# command and powers off.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
# shellcheck disable=SC2013 # one module name a line, no spaces
for m in $(cat /modules.order); do insmod "/modules/$m.ko" || echo "orvin-vm: insmod $m failed"; done
mkdir -p /host
if ! mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /host; then
  echo "orvin-vm: cannot mount the host's file system"
  echo "ORVIN-VM-EXIT 125"
  poweroff -f
fi
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
mkdir -p /host/dev/pts /host/dev/shm 2>/dev/null
mount -t tmpfs run /host/run
guest=""
keep=""
# shellcheck disable=SC2013 # the words of its one line
for arg in $(cat /proc/cmdline); do
  case "$arg" in
    orvin.guest=*) guest="${arg#orvin.guest=}" ;;
    orvin.keep=*) keep="${arg#orvin.keep=}" ;;
  esac
done
# The host's /tmp stays reachable under /run/host-tmp while the guest gets a
# /tmp of its own; the folders the run needs from it (a checkout or a work
# folder under /tmp, named in orvin.keep=) are bound back in place.
mkdir -p /host/run/host-tmp
mount -o bind /host/tmp /host/run/host-tmp
mount -t tmpfs tmp /host/tmp
chmod 1777 /host/tmp
for name in $(echo "$keep" | tr ',' ' '); do
  mkdir -p "/host/tmp/$name"
  mount -o bind "/host/run/host-tmp/$name" "/host/tmp/$name" || echo "orvin-vm: cannot bind /tmp/$name"
done
umount /dev /sys /proc 2>/dev/null
# The host's tree becomes the root, so that the tools inside see a normal
# system and not a chroot (udevadm refuses to wait for events in one).
exec switch_root /host /bin/sh "$guest"

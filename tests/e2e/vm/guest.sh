# SPDX-License-Identifier: MIT
# shellcheck shell=dash
# Second stage of the test VM's first process, on the host's tree as the
# root: runs the command that run_in_vm.sh wrote (orvin.run= on the kernel
# command line), reports its exit code on the console and powers off.
script=""
# shellcheck disable=SC2013 # the words of its one line
for arg in $(cat /proc/cmdline); do
  case "$arg" in orvin.run=*) script="${arg#orvin.run=}" ;; esac
done
echo "ORVIN-VM-BEGIN"
/bin/sh "$script" </dev/null
rc=$?
echo "ORVIN-VM-EXIT $rc"
sync
echo o >/proc/sysrq-trigger
sleep 10

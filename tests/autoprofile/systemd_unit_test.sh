#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# orvin-autoprofile's systemd user unit as systemd reads it: the unit the
# build made, its program the installed one, checked by
# `systemd-analyze verify --user` against the built program (the installed
# path does not exist in a build tree) and its manual page from the build.
# A warning fails it as an error does (systemd ignores an unknown key with
# a warning and exit code 0). No user instance of systemd is needed: verify
# loads the unit into a manager of its own, given a runtime folder.
# Skipped (exit 77) where systemd-analyze or man is absent.
# Usage: systemd_unit_test.sh UNIT ORVIN_AUTOPROFILE INSTALLED_BINDIR MAN_PAGE_GZ
set -u
unit=$1 service=$2 bindir=$3 page=$4
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (systemd)"; exit 77; }
command -v man >/dev/null || { echo "SKIP: man is not installed (man-db)"; exit 77; }
fail() {
  echo "FAIL: $*"
  exit 1
}

exec_line=$(grep '^ExecStart=' "$unit") || fail "$unit has no ExecStart"
[ "$exec_line" = "ExecStart=$bindir/orvin-autoprofile" ] ||
  fail "$unit starts '${exec_line#ExecStart=}', not $bindir/orvin-autoprofile"
# The targets it is bound to are the user instance's own.
while read -r -a targets; do
  for target in "${targets[@]}"; do
    [ -f "/usr/lib/systemd/user/$target" ] || fail "$unit names $target, which no user unit is"
  done
done < <(sed -n 's/^\(PartOf\|After\|WantedBy\)=//p' "$unit")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/man/man1"
chmod 700 "$work/run"
# The page is checked where the build made it (not in a cross build).
man=()
if [ -f "$page" ]; then
  cp "$page" "$work/man/man1/"
else
  man=(--man=no)
fi
sed "s|^ExecStart=.*|ExecStart=$service|" "$unit" >"$work/orvin-autoprofile.service"
out=$(cd "$work" && XDG_RUNTIME_DIR="$work/run" MANPATH="$work/man" timeout 60 \
  systemd-analyze verify --user "${man[@]}" "$work/orvin-autoprofile.service" 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "systemd-analyze verify: exit code $rc: $out"
[ -z "$out" ] || fail "systemd-analyze verify warned: $out"
echo "PASS: $unit verified"

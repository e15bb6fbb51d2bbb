#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# orvin-autoprofile against a real KWin: kwin_wayland on its virtual
# output and a private session bus, the service (simulated mouse) started
# before KWin, as at login, and loading its script over D-Bus once KWin's
# name is on the bus, and two Wayland windows of two application ids
# (two Qt tools on Qt's Wayland platform). Opening the first, then the
# second, then closing the second (KWin gives the focus back to the first)
# and the first must each set the mouse's active profile by the rules.
# Skipped (exit 77) where kwin_wayland or the Wayland clients are absent.
# Usage: kwin_wayland_test.sh ORVIN_AUTOPROFILE
set -u
service=$1
skip() {
  echo "SKIP: $*"
  exit 77
}

if [ -z "${ORVIN_KWIN_TEST_BUS-}" ]; then
  command -v kwin_wayland >/dev/null ||
    skip "kwin_wayland is not installed (Debian package kwin-wayland)"
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus-daemon)"
  command -v dbus-send >/dev/null || skip "dbus-send is not installed (dbus-bin)"
  qt_bin=/usr/lib/qt6/bin
  for tool in pixeltool qdbusviewer; do
    [ -x "$qt_bin/$tool" ] || skip "$qt_bin/$tool is not installed (qt6-tools-dev-tools)"
  done
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    skip "Qt's Wayland platform is not installed (qt6-wayland)"
  # A bus of the test's own, ended with it.
  ORVIN_KWIN_TEST_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the service's log"
  cat "$work/service.log"
  echo "--- KWin's log (last lines)"
  tail -n 20 "$work/kwin.log"
  exit 1
}

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=orvin-test
export ORVIN_AUTOPROFILE_STATUS=$work/status.json
unset DISPLAY

# until TEXT SECONDS COMMAND...: waits for the command to succeed.
until_true() {
  local what=$1 limit=$2
  shift 2
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || fail "$what: not within $limit s"
    sleep 0.1
  done
}
kwin_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.KWin | grep -q 'boolean true'
}
cat >"$work/rules.json" <<'RULES'
{"defaultProfile": 1, "settleMs": 20, "rules": [
  {"match": "class", "pattern": "pixeltool", "profile": 2},
  {"match": "class", "pattern": "qdbusviewer", "profile": 3}]}
RULES
"$service" --simulate --source kwin --rules "$work/rules.json" --verbose \
  >"$work/service.log" 2>&1 &
pids+=($!)
until_true "the service waiting for KWin" 20 grep -q '"source": "kwin"' "$work/status.json"

# kwin_wayland carries a file capability (cap_sys_resource), which a
# container may refuse to grant (exec fails with EPERM); a copy has none.
kwin=$(command -v kwin_wayland)
if ! "$kwin" --version >/dev/null 2>&1; then
  cp "$kwin" "$work/kwin_wayland" || fail "cannot copy $kwin"
  kwin=$work/kwin_wayland
fi
"$kwin" --virtual --socket "$WAYLAND_DISPLAY" --width 640 --height 480 >"$work/kwin.log" 2>&1 &
pids+=($!)

until_true "KWin on the session bus" 30 kwin_on_bus
until_true "KWin's Wayland socket" 30 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

# shows CLASS PROFILE: the status names the window and the mouse's
# active profile (as the service read it back from the mouse).
shows() {
  grep -q "\"class\": \"$1\"" "$work/status.json" &&
    grep -q "\"activeProfile\": $2," "$work/status.json"
}
until_true "the mouse at the default profile" 20 grep -q '"activeProfile": 1,' "$work/status.json"

started=$SECONDS
/usr/lib/qt6/bin/pixeltool >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
until_true "pixeltool in front, profile 2" 30 shows pixeltool 2
/usr/lib/qt6/bin/qdbusviewer >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
until_true "qdbusviewer in front, profile 3" 30 shows qdbusviewer 3
kill "$second"
until_true "pixeltool in front again, profile 2" 30 shows pixeltool 2
kill "$first"
until_true "no window in front, the default profile 1" 30 shows "" 1
grep -q 'switch: profile 3 -> 2' "$work/service.log" || fail "no switch from 3 to 2 in the log"
echo "PASS: KWin's focus switched the profile 1 -> 2 -> 3 -> 2 -> 1 in $((SECONDS - started)) s"

#!/bin/bash
# SPDX-License-Identifier: MIT
# The end-to-end checks, run as root inside the test VM (run.sh starts it):
# the suite against the real kernel stack, orvinctl without --simulate on
# the virtual mouse, a user without access to the mouse's node, and the
# project's udev rule.
#
#   in_vm.sh BUILD_DIR [ROUNDS]
#
# ROUNDS (default 200): the rounds of each program in the check of several
# programs at once.
set -u
build=$(cd "$1" && pwd)
rounds=${2:-200}
src=$(cd "$(dirname "$0")/../.." && pwd)
e2e=$build/tests/e2e
ctl=$build/tools/orvinctl
failed=0
passed=0

ok() { echo "ok: $1"; passed=$((passed + 1)); }
bad() { echo "FAILED: $1"; failed=$((failed + 1)); }
# check DESCRIPTION COMMAND...: the command's success is the check.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}

if ! { modprobe uhid && modprobe hid-generic; }; then
  echo "in_vm: cannot load uhid and hid-generic"
  exit 1
fi
/lib/systemd/systemd-udevd --daemon >/dev/null 2>&1 || { echo "in_vm: systemd-udevd does not start"; exit 1; }
udevadm settle

# ---- the suite ---------------------------------------------------------------
# The listener's tests run last, in a process of their own: the listener
# lives as long as its process.
if "$e2e/orvin_e2e_tests" --gtest_brief=1 --gtest_filter='-*Listener*'; then
  ok "suite without the listener"
else
  bad "suite without the listener"
fi
if "$e2e/orvin_e2e_tests" --gtest_brief=1 --gtest_filter='*Listener*'; then
  ok "suite with the listener"
else
  bad "suite with the listener"
fi

# ---- the virtual mouse as a process --------------------------------------------
vmouse_pid=""
vmouse_out=/tmp/vmouse.out
# start_mouse [ARGS]: starts orvin_vmouse and waits until it is ready and
# udev has handled its nodes (owner, mode and tags applied by the rules in
# force): the mouse says ready as soon as the kernel made the nodes, before
# udev has seen them.
start_mouse() {
  stop_mouse
  "$e2e/orvin_vmouse" "$@" >"$vmouse_out" 2>&1 &
  vmouse_pid=$!
  wait_for "$vmouse_out" ready 1 || return 1
  udevadm settle
}
# stop_mouse: stops it and waits until udev has handled the removal.
stop_mouse() {
  if [[ -n "$vmouse_pid" ]]; then
    kill "$vmouse_pid" 2>/dev/null
    wait "$vmouse_pid" 2>/dev/null
    vmouse_pid=""
    udevadm settle
  fi
}
# reload_rules: udev reads its rules again; settle waits until it has.
reload_rules() {
  udevadm control --reload
  udevadm settle
}
# wait_for FILE TEXT COUNT: until TEXT occurs COUNT times in FILE (10 s at most).
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    (($(grep -c -- "$2" "$1" 2>/dev/null || true) >= $3)) && return 0
    sleep 0.05
  done
  echo "in_vm: no '$2' in $1:"
  cat "$1"
  return 1
}
# expect NAME WANTED_EXIT PATTERN COMMAND...: the exit code and a line of output.
expect() {
  local what=$1 want=$2 pattern=$3 out rc
  shift 3
  out=$("$@" 2>&1)
  rc=$?
  if [[ $rc -eq $want ]] && grep -q -- "$pattern" <<<"$out"; then
    ok "$what"
  else
    bad "$what (exit $rc, wanted $want and '$pattern'):"
    printf '%s\n' "$out" | sed 's/^/    /'
  fi
}
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# ---- orvinctl on the real stack ------------------------------------------------
start_mouse --split || bad "orvin_vmouse starts"
expect "orvinctl status" 0 "mouse: present" "$ctl" status
expect "orvinctl info" 0 "firmware version: *105" "$ctl" info
expect "orvinctl set rate" 0 "report rate set to 500" "$ctl" set rate 1 500
expect "orvinctl profile export" 0 "" "$ctl" profile export 1 /tmp/profile1.json
check "the exported profile holds its buttons" grep -q '"buttons"' /tmp/profile1.json

# watch, started with the mouse present: an event, a removal, an arrival.
"$ctl" watch >/tmp/watch.out 2>&1 &
watch_pid=$!
wait_for /tmp/watch.out "watching the mouse" 1
sleep 0.3
kill -USR2 "$vmouse_pid"
wait_for /tmp/watch.out "event: code 1, value 2" 1
kill -USR1 "$vmouse_pid"
wait_for "$vmouse_out" removed 1
udevadm settle
wait_for /tmp/watch.out "device: removed (255)" 1
kill -USR1 "$vmouse_pid"
wait_for "$vmouse_out" ready 2
udevadm settle
wait_for /tmp/watch.out "device: arrived in application mode (1)" 1
sleep 0.5
kill -USR2 "$vmouse_pid"
wait_for /tmp/watch.out "event: code 1, value 2" 2
kill -INT "$watch_pid"
wait "$watch_pid"
watch_rc=$?
if [[ $watch_rc -eq 0 ]] && grep -q "^stopped" /tmp/watch.out; then
  ok "orvinctl watch: event, removal, arrival, event again, stopped"
else
  bad "orvinctl watch (exit $watch_rc):"
  sed 's/^/    /' /tmp/watch.out
fi

# ---- several programs at once ---------------------------------------------------
# One alternates profile 1's rate and reads profile 1 back, one writes
# profile 2's first stage and reads profile 2 back, a third holds the
# capture (watch): no failure, no wrong value, no write to a profile not
# asked for, and no set-feature of one program between another's set and
# get.
start_mouse || bad "orvin_vmouse starts"
"$ctl" watch >/tmp/many-watch.out 2>&1 &
many_watch=$!
wait_for /tmp/many-watch.out "watching the mouse" 1
# first_number JSON KEY: the first value of "KEY":N in JSON.
first_number() { grep -o "\"$2\":[0-9]*" <<<"$1" | head -n 1 | cut -d: -f2; }
p1_first_stage=$(first_number "$("$ctl" --json profile show 1)" x)
rate_rounds() {
  local k rate out fails=0 wrong=0
  for ((k = 0; k < rounds; k++)); do
    rate=$((k % 2 == 0 ? 500 : 1000))
    "$ctl" set rate 1 "$rate" >/dev/null 2>&1 || fails=$((fails + 1))
    if out=$("$ctl" --json profile show 1 2>/dev/null); then
      # Profile 1 keeps its first stage; profile 2's image has another.
      [[ $(first_number "$out" reportRate) == "$rate" &&
        $(first_number "$out" x) == "$p1_first_stage" ]] ||
        wrong=$((wrong + 1))
    else
      fails=$((fails + 1))
    fi
  done
  echo "rate: $fails failures, $wrong wrong"
}
stage_rounds() {
  local k dpi out fails=0 wrong=0
  for ((k = 0; k < rounds; k++)); do
    dpi=$((1100 + 100 * (k % 8)))
    "$ctl" performance 2 --stage "1:$dpi" >/dev/null 2>&1 || fails=$((fails + 1))
    if out=$("$ctl" --json profile show 2 2>/dev/null); then
      [[ $(first_number "$out" x) == "$dpi" ]] || wrong=$((wrong + 1))
    else
      fails=$((fails + 1))
    fi
  done
  echo "stages: $fails failures, $wrong wrong"
}
many_start=$SECONDS
rate_rounds >/tmp/many-rate.out 2>&1 &
rate_pid=$!
stage_rounds >/tmp/many-stage.out 2>&1 &
stage_pid=$!
wait "$rate_pid" "$stage_pid"
echo "in_vm: $rounds rounds of each in $((SECONDS - many_start)) s"
check "several programs: profile 1's rate, $rounds rounds: $(cat /tmp/many-rate.out)" \
  grep -q "^rate: 0 failures, 0 wrong$" /tmp/many-rate.out
check "several programs: profile 2's stages, $rounds rounds: $(cat /tmp/many-stage.out)" \
  grep -q "^stages: 0 failures, 0 wrong$" /tmp/many-stage.out
kill -USR2 "$vmouse_pid"
wait_for /tmp/many-watch.out "event: code 1, value 2" 1
# A change by one program reaches another's listener within a second.
notice_before=$(grep -c "changed by another program" /tmp/many-watch.out)
"$ctl" led on >/dev/null 2>&1
notice_start=$(date +%s%N)
for ((i = 0; i < 100; i++)); do
  (($(grep -c "changed by another program" /tmp/many-watch.out) > notice_before)) && break
  sleep 0.01
done
notice_ms=$((($(date +%s%N) - notice_start) / 1000000))
check "a change reaches orvinctl watch in another process (${notice_ms} ms)" test "$notice_ms" -lt 1000
kill -INT "$many_watch"
wait "$many_watch"
check "watch held the capture throughout and stopped" grep -q "^stopped" /tmp/many-watch.out
kill -TERM "$vmouse_pid"
wait "$vmouse_pid" 2>/dev/null
vmouse_pid=""
sed -n 's/^/    mouse: /; /sets after\|written/p' "$vmouse_out"
check "no set-feature between another program's set and get" \
  grep -q "^sets after a set without a get: 0$" "$vmouse_out"
check "the rate went to profile 1 only" sh -c "! grep -q '^written a1 0d 01 profile [^1]' '$vmouse_out'"
check "the stages went to profile 2 only" sh -c "! grep -q '^written a0 0d 1f profile [^2]' '$vmouse_out'"
# A program killed in the middle of a command frees the mouse at once: a
# loop of commands runs until /proc/locks shows one of them holding the
# node's lock, and that one is killed (its set-feature may stay without its
# get: a mouse of its own).
start_mouse || bad "orvin_vmouse starts"
node=$(head -n 1 "$vmouse_out")
inode=$(stat -c %i "$node")
(while :; do "$ctl" set rate 3 500 >/dev/null 2>&1; done) &
loop=$!
holder=""
for ((i = 0; i < 500 && ${#holder} == 0; i++)); do
  holder=$(awk -v ino=":$inode" '$2 == "FLOCK" && substr($6, length($6) - length(ino) + 1) == ino {print $5; exit}' /proc/locks)
done
kill -KILL "$loop" 2>/dev/null
if [[ -n "$holder" ]]; then
  kill -KILL "$holder" 2>/dev/null
  ok "a command held $node's lock (pid $holder in /proc/locks) and was killed"
else
  bad "no command of the loop was seen holding $node's lock"
fi
wait "$loop" 2>/dev/null
killed_start=$(date +%s%N)
expect "after a holder is killed the next command runs at once" 0 "LEDs switched" "$ctl" led off
killed_ms=$((($(date +%s%N) - killed_start) / 1000000))
check "... within a second (${killed_ms} ms)" test "$killed_ms" -lt 1000
stop_mouse

# ---- orvin-autoprofile on the real stack ---------------------------------------
# The service, without a display (process rules only), on the real library:
# the mouse goes to the rule's profile when a program of the rule's name
# starts and back to the default when it ends; orvinctl, another process,
# reads the active profile from the mouse.
service=$build/autoprofile/orvin-autoprofile
if [[ -x "$service" ]]; then
  start_mouse || bad "orvin_vmouse starts"
  "$ctl" profile select 2 >/dev/null 2>&1
  cp "$(command -v sleep)" /tmp/orvin-game
  printf '%s\n' '{"defaultProfile": 1, "settleMs": 0,' \
    ' "rules": [{"match": "process", "pattern": "orvin-game", "profile": 3}]}' >/tmp/ap-rules.json
  ORVIN_AUTOPROFILE_STATUS=/tmp/ap-status.json "$service" --source none --rules /tmp/ap-rules.json \
    --scan-ms 100 --verbose >/tmp/ap.out 2>&1 &
  ap_pid=$!
  # active_is N: the mouse's active profile becomes N within 10 s.
  active_is() {
    local i
    for ((i = 0; i < 100; i++)); do
      "$ctl" info 2>/dev/null | grep -q "^active profile: *$1$" && return 0
      sleep 0.1
    done
    return 1
  }
  ap_start=$SECONDS
  check "orvin-autoprofile sets the default profile 1 at start" active_is 1
  /tmp/orvin-game 30 &
  game=$!
  check "... profile 3 when orvin-game starts" active_is 3
  kill "$game"
  wait "$game" 2>/dev/null
  check "... and profile 1 again when it ends" active_is 1
  echo "in_vm: orvin-autoprofile's checks in $((SECONDS - ap_start)) s"
  kill -TERM "$ap_pid"
  wait "$ap_pid"
  check "orvin-autoprofile ends on SIGTERM" test $? -eq 0
  grep -q "switch: profile 1 -> 3" /tmp/ap.out || sed 's/^/    service: /' /tmp/ap.out
  stop_mouse
else
  echo "in_vm: $service not built; orvin-autoprofile not checked"
fi

# ---- access ---------------------------------------------------------------------
# Without a rule the nodes belong to root alone.
start_mouse || bad "orvin_vmouse starts"
node=$(head -n 1 "$vmouse_out")
check "without the rule $node is root's alone" test "$(stat -c %a "$node")" = 600
expect "a user without access is told 'no permission'" 3 "no permission" as_nobody "$ctl" status
expect "... and with --json too" 3 "no permission" as_nobody "$ctl" --json status
expect "orvinctl doctor names the node that user may not open" 1 \
  "you cannot open it (permission denied: owner root:root, mode 0600" as_nobody "$ctl" doctor
expect "... and the library's own reason" 1 "a node of the mouse that this user may not open" \
  as_nobody "$ctl" doctor
stop_mouse
expect "no mouse is still 'no mouse found'" 3 "no mouse found" as_nobody "$ctl" status

# The project's rule, as installed: udevadm test shows it matching the
# nodes of both products and tagging them for the seat's user.
mkdir -p /run/udev/rules.d
cp "$src/udev/70-orvin.rules" /run/udev/rules.d/70-orvin.rules
reload_rules
for mode in "" --boot-loader; do
  start_mouse $mode || bad "orvin_vmouse $mode starts"
  node=$(head -n 1 "$vmouse_out")
  syspath=/sys/class/hidraw/$(basename "$node")
  if udevadm test "$syspath" 2>&1 | grep -q "TAGS=.*:uaccess:"; then
    ok "udevadm test: the rule tags $node${mode:+ (boot loader)} with uaccess"
  else
    bad "udevadm test on $syspath:"
    udevadm test "$syspath" 2>&1 | tail -n 20 | sed 's/^/    /'
  fi
  check "udev tagged $node for the seat" sh -c "udevadm info '$node' | grep -q '^E: TAGS=.*:uaccess:'"
done
stop_mouse

# The VM has no seat, so uaccess grants nobody anything here: the access
# path is checked with the same match giving the node to a group.
sed 's/TAG+="uaccess"/TAG+="uaccess", GROUP="nogroup", MODE="0660"/' "$src/udev/70-orvin.rules" \
  >/run/udev/rules.d/70-orvin.rules
reload_rules
start_mouse || bad "orvin_vmouse starts"
node=$(head -n 1 "$vmouse_out")
check "with the group variant $node is the group's" test "$(stat -c %a:%G "$node")" = 660:nogroup
expect "a user of that group opens the mouse" 0 "mouse: present" as_nobody "$ctl" status
expect "... and reads its firmware version" 0 "firmware version: *105" as_nobody "$ctl" info
stop_mouse
rm -f /run/udev/rules.d/70-orvin.rules
reload_rules

echo "in_vm: $passed passed, $failed failed"
((failed == 0))

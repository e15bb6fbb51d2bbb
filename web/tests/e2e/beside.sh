#!/bin/bash
# SPDX-License-Identifier: MIT
# In the VM: one native program's rounds beside the page, until the file
# STOP exists (webhid_vm.mjs starts and stops it). Prints one line:
# "KIND: R rounds, F failures, W wrong" and the first few failures and
# wrong values.
#   beside.sh rate CTL STOP            profile 1's rate 500/1000, read back
#   beside.sh reader CTL STOP INFO     orvinctl info (must print INFO) and
#                                      profile 2 read (rate 250, stage 1 one
#                                      the page or the set-up wrote)
#   beside.sh response CTL STOP        profile 2's response time 4/8, read back
#   beside.sh info CTL STOP INFO       orvinctl info, which must print INFO
set -u
kind=$1
ctl=$2
stop=$3
info=${4:-}
rounds=0
fails=0
wrong=0
detail=""
# first_number JSON KEY: the first value of "KEY":N in JSON.
first_number() { grep -o "\"$2\":[0-9]*" <<<"$1" | head -n 1 | cut -d: -f2; }
note() { ((${#detail} < 400)) && detail+=" [$1]"; }
failed() { fails=$((fails + 1)); note "$1"; }
# run COMMAND...: its output in out; a failure is counted with its message.
run() {
  if ! out=$("$ctl" "$@" 2>&1); then
    failed "$*: $(tail -n 1 <<<"$out")"
    return 1
  fi
}
while [[ ! -e "$stop" ]]; do
  case "$kind" in
    rate)
      want=$((rounds % 2 ? 1000 : 500))
      run set rate 1 "$want" &&
        run --json profile show 1 &&
        { [[ $(first_number "$out" reportRate) == "$want" && $(first_number "$out" x) == 0 ]] ||
          { wrong=$((wrong + 1)); note "profile 1: rate $(first_number "$out" reportRate), x $(first_number "$out" x)"; }; }
      ;;
    reader)
      run --json info &&
        { [[ "$out" == "$info" ]] || { wrong=$((wrong + 1)); note "info $out"; }; }
      run --json profile show 2 &&
        { x=$(first_number "$out" x)
          [[ $(first_number "$out" reportRate) == 250 && $x =~ ^1[0-8]00$ ]] ||
            { wrong=$((wrong + 1)); note "profile 2: rate $(first_number "$out" reportRate), x $x"; }; }
      ;;
    info)
      run --json info && { [[ "$out" == "$info" ]] || { wrong=$((wrong + 1)); note "info $out"; }; }
      ;;
    response)
      want=$((rounds % 2 ? 8 : 4))
      run set response-time 2 "$want" &&
        run --json profile show 2 &&
        { [[ $(first_number "$out" buttonResponseTime) == "$want" ]] ||
          { wrong=$((wrong + 1)); note "profile 2: response time $(first_number "$out" buttonResponseTime), set $want"; }; }
      ;;
    *) echo "beside.sh: no kind $kind" >&2; exit 2 ;;
  esac
  rounds=$((rounds + 1))
done
echo "$kind: $rounds rounds, $fails failures, $wrong wrong${detail:+ -$detail}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated manual page and completions: they list every command the
# tool has (backup, restore, profile diff, doctor --json among them), and
# the bash completion offers the right words for a few prefixes. Given
# orvinctl too, every word the bash completion offers, for every command,
# argument position and option, is fed back to the command on the
# simulated mouse: none may be refused as a bad argument (exit 2).
# Usage: completion_test.sh DIR [ORVINCTL]   (DIR holds orvinctl.1,
# orvinctl.bash, _orvinctl and orvinctl.fish as the build generated them)
set -u
dir=$1
orvinctl=${2-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$dir/orvinctl.bash"

# complete WORDS... : what the completion offers for the last word.
complete_words() {
  COMP_WORDS=(orvinctl "$@")
  COMP_CWORD=$(($# ))
  COMPREPLY=()
  _orvinctl
  echo "${COMPREPLY[*]}"
}

expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [[ " $got " == *" $want "* ]] || fail "'orvinctl $*' offers '$got', not '$want'"
}
refuse() {
  local unwanted=$1
  shift
  local got
  got=$(complete_words "$@")
  [[ " $got " != *" $unwanted "* ]] || fail "'orvinctl $*' offers '$unwanted'"
}

expect backup ba
expect restore re
expect diff profile d
expect delete profile d
expect --json doctor --j
expect --root doctor --r
expect --force firmware update --f
expect --yes firmware update --y
expect 1000 set rate 1 ''
expect 3 set rate ''
expect 19 lighting save 1 --effect ''
expect F5 button set 1 4 key ''
expect volume-up button set 1 4 media ''
refuse --hex button set ''
# Each action's words, and only those: no key names or mouse functions
# after media, file names after macro, on and off for led.
refuse left button set 1 4 media ''
refuse Cancel button set 1 4 media ''
expect Cancel button set 1 4 key ''
refuse volume-up button set 1 4 key ''
expect set button set 1 7 dpi ''
expect on led ''
expect off led ''
[[ $(complete_words status --help --h) == "--help" ]] || fail "'orvinctl status --h' offers --help twice"
[[ $(complete_words --h) == "--help" ]] || fail "'orvinctl --h' offers '$(complete_words --h)'"
expect status help st
files=$(mktemp -d)
touch "$files/mouse.json" "$files/macro.json"
mkdir "$files/root"
expect "$files/mouse.json" profile diff 1 "$files/m"
expect "$files/macro.json" button set 1 2 macro "$files/ma"
expect "$files/root" doctor --root "$files/r"
refuse "$files/mouse.json" doctor --root "$files/m"
expect "$files/mouse.json" --simulate-state "$files/m"
rm -rf "$files"
expect --hex button launch 1 3 program x --h
expect --debug status --d
[[ $(complete_words --simulate se) == "set" ]] || fail "'orvinctl --simulate se' offers '$(complete_words --simulate se)'"

for word in backup restore 'profile diff' doctor 'firmware update' '\-\-json' '\-\-root' '\-\-force' '\-\-debug'; do
  grep -qF -- "$word" "$dir/orvinctl.1" || fail "the manual page lacks $word"
done
grep -q '^\.SH EXIT STATUS' "$dir/orvinctl.1" || fail "the manual page has no exit status"
grep -q '^\.B 4$' "$dir/orvinctl.1" || fail "the manual page lacks exit code 4"
# The exit status as a list of the five codes, each one item (a text that
# runs on to a second line stays in its item).
codes=$(awk '/^\.SH /{on = ($0 == ".SH EXIT STATUS")} on && prev == ".TP" {print} {prev = $0}' \
  "$dir/orvinctl.1" | tr '\n' ' ')
[[ $codes == ".B 0 .B 1 .B 2 .B 3 .B 4 " ]] || fail "the exit status items are '$codes'"
# Every variable the tools read, and placeholders named by their kind.
for variable in ORVIN_DLL ORVIN_SIM_STATE XDG_STATE_HOME HOME; do
  grep -qx "\.B $variable" "$dir/orvinctl.1" || fail "the manual page lacks $variable"
done
for placeholder in '\-\-root \fIDIR\fR' '\-\-simulate\-state \fIFILE\fR' '\-\-stage \fISTAGE\fR' \
  '\-\-color \fICOLOUR\fR'; do
  grep -qF -- "$placeholder" "$dir/orvinctl.1" || fail "the manual page lacks $placeholder"
done
grep -q 'fIVALUE' "$dir/orvinctl.1" && fail "the manual page has an option whose value is only VALUE"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$dir/orvinctl.1" 2>&1 >/dev/null | grep -q . && fail "man warns about orvinctl.1"
fi

# orvin-config's page, from its own --help, when the build has the application.
if [[ -f $dir/orvin-config.1 ]]; then
  grep -qF -- '\-\-simulate' "$dir/orvin-config.1" || fail "orvin-config.1 lacks --simulate"
  grep -q '^\.SH OPTIONS' "$dir/orvin-config.1" || fail "orvin-config.1 has no options"
fi

for shell_file in _orvinctl orvinctl.fish; do
  for word in backup restore diff doctor; do
    grep -q -- "$word" "$dir/$shell_file" || fail "$shell_file lacks $word"
  done
done
if command -v zsh >/dev/null; then zsh -n "$dir/_orvinctl" || fail "_orvinctl is not valid zsh"; fi
if command -v fish >/dev/null; then fish -n "$dir/orvinctl.fish" || fail "orvinctl.fish is not valid fish"; fi

# ---- every offered word, fed back to the command's own check --------------
if [[ -n $orvinctl ]]; then
  # The generated file's tables (sourced above).
  # shellcheck disable=SC2154
  : "${_orvinctl_opt[.]}" "$_orvinctl_takes"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # In an empty folder: where a file or folder goes, the completion offers
  # the names it finds, and none of them must be written over.
  mkdir "$work/here"
  cd "$work/here" || exit 1
  export ORVIN_SIM_STATE=  # a fresh simulated mouse for every run
  "$orvinctl" --simulate profile export 1 "$work/profile.json" >/dev/null
  "$orvinctl" --simulate backup "$work/backup.json" >/dev/null
  head -c 2048 /dev/zero | tr '\0' 'Z' >"$work/firmware.bin"
  printf '%s\n' '[{"kind":18,"key":"A","attribute":0,"value":30},' \
    '{"kind":17,"key":"A","attribute":0,"value":0}]' >"$work/macro.json"
  # What a FILE argument is given, by command (and by the word before it);
  # the arguments the completion cannot offer: a launch target, a required
  # option, dpi set's resolution; and what an option's value needs beside
  # it (one stage in use is stage 1 active).
  declare -A file_for=(
    [backup]=$work/out.json [restore]=$work/backup.json ['profile export']=$work/out.json
    ['profile import']=$work/profile.json ['profile diff']=$work/profile.json
    ['firmware update']=$work/firmware.bin ['button set|macro']=$work/macro.json)
  declare -A extra_for=(['button launch']=x ['lighting save']='--effect 1'
    ['lighting preview']='--effect 1')
  declare -A extra_after=(['dpi set']=1600)
  declare -A with_option=([--stage-count]='--active-stage 1')
  runs=0 refused=0
  # fill PATH WORDS...: the arguments completed with the first word offered
  # at each further position (a file where a file goes), on one line.
  fill() {
    local path=$1 offered
    shift
    local -a args=("$@")
    read -ra words <<<"$path"
    local last='' file
    while :; do
      offered=$(complete_words "${words[@]}" "${args[@]}" '')
      ((${#args[@]})) && last=${args[-1]}
      file=${file_for["$path|$last"]-${file_for[$path]-}}
      if [[ -n $offered ]]; then
        args+=("${offered%% *}")
      elif [[ -n $file && ${#args[@]} -lt 4 && ( -n ${_orvinctl_names["$path|${#args[@]}"]-} || \
        -n ${_orvinctl_names["$path|${#args[@]}|$last"]-} ) ]]; then
        args+=("$file")
      else
        break
      fi
    done
    ((${#args[@]} >= 2)) && [[ -n ${extra_after["${args[-2]} ${args[-1]}"]-} ]] &&
      args+=("${extra_after["${args[-2]} ${args[-1]}"]}")
    [[ -n ${extra_for[$path]-} ]] && read -ra extra <<<"${extra_for[$path]}" && args+=("${extra[@]}")
    printf '%s\n' "${args[@]}"
  }
  try() {  # try PATH ARGS...: the command must not refuse its arguments
    local path=$1 code
    shift
    read -ra words <<<"$path"
    runs=$((runs + 1))
    "$orvinctl" --simulate --yes "${words[@]}" "$@" >/dev/null 2>"$work/err" </dev/null
    code=$?
    if ((code == 2)); then
      refused=$((refused + 1))
      fail "orvinctl ${words[*]} $* (offered by the completion): $(head -n 1 "$work/err")"
    fi
  }
  for path in "${!_orvinctl_sub[@]}"; do
    [[ $path == . || -n ${_orvinctl_sub[$path]} ]] && continue
    mapfile -t base < <(fill "$path")
    read -ra words <<<"$path"
    # Each position: every word offered there, the rest as filled; and
    # where the position before offers words, every pair of the two.
    for ((n = 0; n < ${#base[@]}; n++)); do
      [[ ${base[n]} == -* ]] && break  # the options added after the arguments
      offered=$(complete_words "${words[@]}" "${base[@]:0:n}" '')
      for word in $offered; do
        mapfile -t line < <(fill "$path" "${base[@]:0:n}" "$word")
        try "$path" "${line[@]}"
      done
      ((n == 0)) && continue
      before=$(complete_words "${words[@]}" "${base[@]:0:n-1}" '')
      [[ -z $before || $before == "${base[n - 1]}" ]] && continue
      for previous in $before; do
        [[ $previous == "${base[n - 1]}" ]] && continue
        for word in $(complete_words "${words[@]}" "${base[@]:0:n-1}" "$previous" ''); do
          mapfile -t line < <(fill "$path" "${base[@]:0:n-1}" "$previous" "$word")
          try "$path" "${line[@]}"
        done
      done
    done
    # Each option's values, with the arguments as filled.
    for option in ${_orvinctl_opt[$path]}; do
      [[ $_orvinctl_takes == *" $option "* ]] || continue
      read -ra beside <<<"${with_option[$option]-}"
      rest=()  # the filled line without this option
      for ((i = 0; i < ${#base[@]}; i++)); do
        if [[ ${base[i]} == "$option" ]]; then ((i++)); else rest+=("${base[i]}"); fi
      done
      for word in $(complete_words "${words[@]}" "${rest[@]}" "$option" ''); do
        try "$path" "${rest[@]}" "${beside[@]}" "$option" "$word"
      done
    done
  done
  ((runs > 300)) || fail "only $runs words were fed back"
  echo "$runs offered words fed back to orvinctl, $refused refused"
fi

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "manual page and completions list every command"

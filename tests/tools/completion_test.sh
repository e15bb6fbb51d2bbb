#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated manual page and completions: they list every command the
# tool has (backup, restore, profile diff, doctor --json among them), and
# the bash completion offers the right words for a few prefixes.
# Usage: completion_test.sh DIR   (DIR holds orvinctl.1, orvinctl.bash,
# _orvinctl and orvinctl.fish as the build generated them)
set -u
dir=$1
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
expect --hex button launch 1 3 program x --h
expect --debug status --d
[[ $(complete_words --simulate se) == "set" ]] || fail "'orvinctl --simulate se' offers '$(complete_words --simulate se)'"

for word in backup restore 'profile diff' doctor 'firmware update' '\-\-json' '\-\-root' '\-\-force' '\-\-debug'; do
  grep -qF -- "$word" "$dir/orvinctl.1" || fail "the manual page lacks $word"
done
grep -q '^\.SH EXIT STATUS' "$dir/orvinctl.1" || fail "the manual page has no exit status"
grep -q '^\.B 4$' "$dir/orvinctl.1" || fail "the manual page lacks exit code 4"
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

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "manual page and completions list every command"

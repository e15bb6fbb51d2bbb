#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source, script and build file of the tree names its
# licence on a line of its own at the top: "SPDX-License-Identifier: MIT"
# in the file's comment syntax, after a first line that must stay first
# (#!, #compdef, <?xml, <!DOCTYPE) and a Python coding line.
#   scripts/spdx.sh [--fix] [DIR]
# Without --fix: lists the files that lack the line and fails if any does.
# With --fix: adds the line to those files (running it again changes
# nothing). A file that names another licence is reported, never changed.
# The files are those git knows in DIR (tracked, or new and not ignored),
# or every file under DIR outside build*/ when DIR is not a git tree.
set -euo pipefail

fix=0
dir=""
for arg in "$@"; do
  case $arg in
    --fix) fix=1 ;;
    -h | --help)
      sed -n '3,12s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    -*)
      echo "spdx.sh: unknown option $arg" >&2
      exit 2
      ;;
    *) dir=$arg ;;
  esac
done
[[ -n $dir ]] || dir="$(dirname "$0")/.."
cd "$dir"

readonly tag="SPDX-License-Identifier: MIT"

# Sets `comment` to the line in the file's comment syntax, or to nothing
# when the file is not of a kind that carries it. (No subshells: the check
# runs in the test suite, over every file.)
comment_for() {
  local path=$1 name=${1##*/} first=$2
  comment=""
  # C files and the public headers (which C hosts include) in C comments.
  if [[ $name == *.c || $path == include/*.h ]]; then
    comment="/* $tag */"
    return 0
  fi
  case $name in
    *.h | *.cpp | *.cc | *.cxx | *.hpp | *.hh | *.ipp | *.inl) comment="// $tag" ;;
    *.js | *.mjs | *.cjs) comment="// $tag" ;;
    *.css) comment="/* $tag */" ;;
    CMakeLists.txt | *.cmake | *.cmake.in | *.pc.in) comment="# $tag" ;;
    *.sh | *.bash | *.py | *.pyi | *.toml | *.yml | *.yaml | *.rules | *.desktop) comment="# $tag" ;;
    Doxyfile | Doxyfile.in | Makefile | *.mk | meson.build) comment="# $tag" ;;
    *.ui | *.xml | *.qrc | *.html | *.htm) comment="<!-- $tag -->" ;;
    *.[1-8]) comment='.\" '"$tag" ;;
    *)
      # Scripts without an extension (.ci/run, zsh completions).
      if [[ $first == '#!'* || $first == '#compdef'* ]]; then
        comment="# $tag"
      fi
      ;;
  esac
  return 0
}

# Sets `kept` to how many lines stay above the licence line: a first line
# that must be first, then a Python coding line.
lines_kept_first() {
  local path=$1 first=$2 second=$3
  kept=0
  case $first in
    '#!'* | '#compdef'* | '#autoload'* | '<?xml'* | '<!DOCTYPE'* | '<!doctype'*) kept=1 ;;
  esac
  if [[ $path == *.py || $path == *.pyi || $first == '#!'*python* ]]; then
    local line=$first
    ((kept == 1)) && line=$second
    if [[ $line =~ ^[[:space:]]*#.*coding[:=] ]]; then kept=$((kept + 1)); fi
  fi
  return 0
}

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -printf '%P\0'
  fi
}

missing=()
foreign=()
fixed=0
checked=0
while IFS= read -r -d '' path; do
  [[ -f $path && ! -L $path ]] || continue
  # The kind from the name; for a file without an extension, from its first
  # bytes (read a few only: images and other binary files are skipped).
  first=""
  if [[ ${path##*/} != *.* ]]; then
    IFS= read -r -n 128 first <"$path" || true
  fi
  comment_for "$path" "${first%$'\r'}"
  [[ -n $comment ]] || continue
  head_lines=()
  mapfile -n 6 -t head_lines <"$path"
  first=${head_lines[0]:-} second=${head_lines[1]:-}
  checked=$((checked + 1))
  lines_kept_first "$path" "${first%$'\r'}" "${second%$'\r'}"
  # The line is found among the first lines: the kept ones, then two more
  # (an editor's mode line or a blank line may come first).
  found=0 other=0
  for ((i = 0; i < kept + 3 && i < ${#head_lines[@]}; i++)); do
    line=${head_lines[i]}
    if [[ $line =~ SPDX-License-Identifier:\ MIT([^A-Za-z0-9.+-]|$) ]]; then
      found=1
    elif [[ $line == *SPDX-License-Identifier:* ]]; then
      other=1
    fi
  done
  ((found)) && continue
  if ((other)); then
    foreign+=("$path")
    continue
  fi
  if ((fix == 0)); then
    missing+=("$path")
    continue
  fi
  # Keep the file's own line ending and mode; add the line after the kept ones.
  cr=""
  [[ $first == *$'\r' ]] && cr=$'\r'
  tmp=$(mktemp "$path.spdx.XXXXXX")
  # (The line goes through the environment: awk -v would read its backslashes.)
  SPDX_LINE="$comment$cr" awk -v n="$kept" '
    BEGIN { line = ENVIRON["SPDX_LINE"] }
    NR == n + 1 { print line }
    { print }
    END { if (NR <= n) print line }' "$path" >"$tmp"
  chmod --reference="$path" "$tmp"
  mv "$tmp" "$path"
  echo "added the licence line to $path"
  fixed=$((fixed + 1))
done < <(list_files)

status=0
if ((${#foreign[@]})); then
  echo "files naming another licence (left as they are):"
  printf '  %s\n' "${foreign[@]}"
  status=1
fi
if ((${#missing[@]})); then
  echo "files without the line \"$tag\" at the top (scripts/spdx.sh --fix adds it):"
  printf '  %s\n' "${missing[@]}"
  status=1
fi
if ((status == 0)); then
  if ((fix)); then
    echo "spdx: $checked files name the MIT licence ($fixed fixed)"
  else
    echo "spdx: $checked files name the MIT licence"
  fi
fi
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# orvin-config under a real X server (Xvfb, 1920 x 1080) at 200 % scale,
# driven with real key presses (xdotool) on the simulated mouse: it starts
# and fits the screen, changes pages by keyboard, edits and applies a
# setting, leaves a page with an unsaved edit and gets the question, and
# takes screenshots of what the X server shows.
#   tests/app/smoke.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke: $*" >&2
  [[ -f "$work/app.log" ]] && sed 's/^/  app: /' "$work/app.log" >&2
  exit 1
}

# Xvfb picks a free display and says which; its screen is kept as a file.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -fbdir "$work" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"

# A session of its own: settings in the work folder, English, 200 %.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" LANG=C.UTF-8 LC_ALL="" LANGUAGE="" QT_QPA_PLATFORM=xcb
export QT_SCALE_FACTOR=2
"$build/app/orvin-config" --simulate >"$work/app.log" 2>&1 &
app=$!

title() { xdotool getwindowname "$win"; }
# Real key presses (XTEST) into a window: with no window manager the focus
# is given to it first.
keys() {
  local to=$1
  shift
  xdotool windowfocus --sync "$to" 2>/dev/null || true
  xdotool key "$@"
}
# Waits until the window's title matches (the page and its unsaved mark).
wait_title() {
  for _ in $(seq 100); do
    [[ "$(title)" =~ $1 ]] && return 0
    sleep 0.05
  done
  fail "the title is \"$(title)\", not /$1/"
}
shot() {
  read -r x y w h < <(xdotool getwindowgeometry --shell "$1" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
  python3 "$here/xwd_to_png.py" "$work/Xvfb_screen0" "$out/$2.png" "$x" "$y" "$w" "$h"
}

win=$(xdotool search --sync --onlyvisible --pid "$app" --name "^Device" | tail -1) ||
  fail "no window"
# The window fits the screen at 200 %: 1920 x 1080 physical pixels.
read -r width height < <(xdotool getwindowgeometry --shell "$win" |
  awk -F= '/^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w, h}')
((width <= 1920 && height <= 1080)) || fail "the window is ${width}x${height}, larger than the screen"
wait_title "^Device"
sleep 0.5
shot "$win" smoke-device

# Pages by keyboard: the arrow keys in the page list, Ctrl+3.
keys "$win" Down
wait_title "^Profiles"
keys "$win" ctrl+3
wait_title "^Performance —"
sleep 1  # the page reads the mouse at its real pace

# An edit: Alt+R goes to the report rate, Up picks 500 Hz; the page is
# marked, Alt+A applies it and the mark goes.
keys "$win" alt+r Up
wait_title "^Performance\* —"
shot "$win" smoke-performance-unsaved
keys "$win" alt+a
wait_title "^Performance —"

# Another edit, then away to the Lighting page: the question comes; Esc
# (Cancel) keeps the page and its edit.
keys "$win" alt+r Up
wait_title "^Performance\* —"
keys "$win" ctrl+4
question=$(xdotool search --sync --onlyvisible --name "Unsaved changes" | tail -1) ||
  fail "no question on leaving with an unsaved edit"
sleep 0.3
shot "$question" smoke-unsaved-question
keys "$question" Escape
wait_title "^Performance\* —"
# Again, and Discard this time (Alt+D in the question): the Lighting page.
keys "$win" ctrl+4
question=$(xdotool search --sync --onlyvisible --name "Unsaved changes" | tail -1) || fail "no question"
keys "$question" alt+d
wait_title "^Lighting —"
sleep 1
shot "$win" smoke-lighting

# Closing with nothing unsaved ends the program.
keys "$win" ctrl+q
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$app" 2>/dev/null; then fail "the program did not end on Ctrl+Q"; fi
wait "$app" || fail "the program ended with $?"
app=""
echo "smoke: started at 200 % in ${width}x${height}, pages by keyboard, an edit applied, the unsaved question on leaving (cancel, discard), closed; screenshots in $out"

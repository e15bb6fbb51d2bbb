#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage of orvin-config, the desktop application. Runs after
# ./scripts/test.sh and reuses its build/: that run built the application
# and passed its Qt tests (offscreen, in English and in German) with the
# rest of the suite. This stage checks what the suite does not:
#   - the application starts and answers --help;
#   - its tests left every screenshot, and a second rendering is the same
#     byte for byte (nothing of the run in them);
#   - the German translation is complete;
#   - under a real X server (Xvfb) at 200 % on 1920 x 1080, driven with real
#     key presses (tests/app/smoke.sh), it fits, changes pages, applies an
#     edit and asks before an unsaved edit is lost; the guard and reach tests
#     run there too, on the xcb platform;
#   - cmake --install puts the program, a valid desktop entry, AppStream
#     metainfo that appstreamcli validates, the icons and the manual page
#     where desktops look for them.
set -euo pipefail
# grep -q on a pipe that reads all of it first: grep -q stops at the first
# match, and the program still writing into the pipe then fails with
# SIGPIPE, which pipefail makes the pipeline's status.
matches() { grep "$@" <<<"$(cat)"; }
cd "$(dirname "$0")/.."
start=$SECONDS
log=$(mktemp)
stagedir=$(mktemp -d)
trap 'rm -rf "$log" "$stagedir"' EXIT

fail() {
  echo "orvin-config stage failed: $*"
  cat "$log"
  exit 1
}

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
need=()
command -v desktop-file-validate >/dev/null || need+=(desktop-file-utils)
command -v appstreamcli >/dev/null || need+=(appstream)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
if ((${#need[@]})); then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=900 "${need[@]}" >>"$log" 2>&1 || fail "installing ${need[*]}"
fi

[[ -x build/app/orvin-config ]] || fail "build/app/orvin-config was not built (is qt6-base-dev installed?)"
[[ -x build/tests/app/orvin_config_tests ]] || fail "the application's tests were not built"

QT_QPA_PLATFORM=offscreen build/app/orvin-config --help >>"$log" 2>&1 || fail "orvin-config --help"
grep -q -- "--simulate" "$log" || fail "orvin-config --help does not offer --simulate"

# Every page light and dark at 1024 x 700, three at 1920 x 1080; rendered
# again, the same bytes.
shots=build/tests/app/screenshots
for page in device profiles performance lighting buttons firmware; do
  for look in light dark; do
    [[ -s $shots/$page-1024x700-$look.png ]] || fail "no screenshot $page-1024x700-$look.png"
  done
done
ORVIN_SCREENSHOT_DIR="$stagedir/again" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
  build/tests/app/orvin_config_tests screenshots >>"$log" 2>&1 || fail "rendering the screenshots again"
for f in "$stagedir"/again/*.png; do
  cmp -s "$f" "$shots/$(basename "$f")" || fail "$(basename "$f") differs from one run to the next"
done
# The same pictures in German and at 200 %, with the dialogs, the About box
# and the empty state without a mouse among them.
for variant in "de LANG=de_DE.UTF-8" "200 LANG=C.UTF-8 QT_SCALE_FACTOR=2"; do
  name=${variant%% *}
  read -ra vars <<<"${variant#* }"
  env "${vars[@]}" ORVIN_SCREENSHOT_DIR="build/tests/app/screenshots-$name" QT_QPA_PLATFORM=offscreen \
    build/tests/app/orvin_config_tests screenshots >>"$log" 2>&1 || fail "rendering the screenshots ($name)"
  for f in buttons-1024x700-light dialog-delete-dark dialog-about-light performance-absent-1024x700-light; do
    [[ -s build/tests/app/screenshots-$name/$f.png ]] || fail "no screenshot $f.png ($name)"
  done
done
nshots=$(find "$shots" -name '*.png' | wc -l)
nshots=$((nshots + $(find build/tests/app/screenshots-de build/tests/app/screenshots-200 -name '*.png' | wc -l)))

# The German translation: every text translated.
lrelease=$(command -v lrelease || echo /usr/lib/qt6/bin/lrelease)
"$lrelease" app/translations/orvin-config_de.ts -qm "$stagedir/de.qm" >"$stagedir/lrelease.log" 2>&1 ||
  fail "lrelease"
cat "$stagedir/lrelease.log" >>"$log"
grep -q " 0 unfinished" "$stagedir/lrelease.log" || fail "the German translation is not complete"
# ... and every text of app/ is in it: lupdate over every source of app/
# (the build's lupdate project, main.cpp included) into a copy finds no
# source text the translation lacks.
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
project=build/app/.lupdate/orvin_config_ui_project.json
# The project is written from the build's description of it the way the
# lupdate target writes it, without running that target (which would
# rewrite the sources' .ts files).
if [[ ! -f $project && -f ${project%.json}.cmake ]]; then
  generator=$(find /usr/lib -name GenerateLUpdateProject.cmake -path '*Qt6LinguistTools*' 2>/dev/null |
    head -n 1)
  [[ -n $generator ]] &&
    (cd build/app && cmake -DIN_FILE="$PWD/.lupdate/orvin_config_ui_project.cmake" \
      -DOUT_FILE="$PWD/.lupdate/orvin_config_ui_project.json" -P "$generator") >>"$log" 2>&1
fi
[[ -f $project ]] || fail "the build has no lupdate project ($project)"
cp app/translations/orvin-config_de.ts "$stagedir/de.ts"
"$lupdate" -project "$project" -no-obsolete -locations none -ts "$stagedir/de.ts" \
  >"$stagedir/lupdate.log" 2>&1 || fail "lupdate"
cat "$stagedir/lupdate.log" >>"$log"
matches -q "(0 new and" "$stagedir/lupdate.log" || fail "texts of app/ are missing from the translation"
"$lrelease" "$stagedir/de.ts" -qm "$stagedir/de-again.qm" >"$stagedir/lrelease-again.log" 2>&1 ||
  fail "lrelease"
matches -q " 0 unfinished" "$stagedir/lrelease-again.log" ||
  fail "texts of app/ are not translated into German"

# A real X server, real key presses.
bash tests/app/smoke.sh build "$stagedir/smoke" >>"$log" 2>&1 || fail "the smoke run under Xvfb"
for s in smoke-device smoke-performance-unsaved smoke-unsaved-question smoke-lighting; do
  [[ -s $stagedir/smoke/$s.png ]] || fail "the smoke run took no screenshot $s.png"
done
mkdir -p build/tests/app/smoke && cp "$stagedir"/smoke/*.png build/tests/app/smoke/
XDG_CONFIG_HOME="$stagedir/xcb-config" LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1920x1080x24" \
  env QT_QPA_PLATFORM=xcb build/tests/app/orvin_config_tests anUnsavedEditIsNeverLostWithoutAQuestion \
  everyControlIsReachableOnASmallScreen swatchesShowTheirColourUnderAnyStyle >>"$log" 2>&1 ||
  fail "the guard and reach tests on the xcb platform"

DESTDIR="$stagedir/root" cmake --install build --prefix /usr >>"$log" 2>&1 || fail "cmake --install"
root=$stagedir/root
for f in usr/bin/orvin-config usr/share/applications/org.orvin.Config.desktop \
  usr/share/metainfo/org.orvin.Config.metainfo.xml usr/share/icons/hicolor/scalable/apps/org.orvin.Config.svg \
  usr/share/man/man1/orvin-config.1.gz; do
  [[ -f "$root/$f" ]] || fail "cmake --install did not install /$f"
done
for size in 16 24 32 48 64 128 256 512; do
  [[ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/org.orvin.Config.png" ]] ||
    fail "no ${size}x$size icon installed"
done
desktop-file-validate "$root/usr/share/applications/org.orvin.Config.desktop" >>"$log" 2>&1 ||
  fail "the desktop entry is not valid"
# The network is closed to CI: the screenshot addresses are not fetched.
appstreamcli validate --no-net "$root/usr/share/metainfo/org.orvin.Config.metainfo.xml" >>"$log" 2>&1 ||
  fail "appstreamcli does not validate the metainfo"
# The metainfo's screenshots are the project's own pictures: each names a
# file of docs/screenshots/ (published under the same path), with its size.
python3 - app/org.orvin.Config.metainfo.xml docs/screenshots >>"$log" 2>&1 <<'PY' ||
import re, struct, sys
xml, folder = sys.argv[1], sys.argv[2]
images = re.findall(r'<image type="source" width="(\d+)" height="(\d+)">([^<]+)</image>', open(xml).read())
assert images, "no screenshot in the metainfo"
for width, height, url in images:
    name = url.rsplit("/", 1)[-1]
    assert "/docs/screenshots/" in url, url
    with open(f"{folder}/{name}", "rb") as png:
        w, h = struct.unpack(">II", png.read(24)[16:24])
    assert (w, h) == (int(width), int(height)), f"{name} is {w}x{h}, the metainfo says {width}x{height}"
PY
  fail "the metainfo's screenshots are not the pictures of docs/screenshots/"
zcat "$root/usr/share/man/man1/orvin-config.1.gz" | matches -q "^\.SH NAME" || fail "the manual page has no NAME"

echo "orvin-config: starts (--help), $nshots screenshots the same from run to run, German complete," \
  "Xvfb smoke at 200 % (keyboard pages, apply, unsaved question), xcb tests, installs binary," \
  "desktop entry and metainfo (valid), icons 16..512 and manual page ($((SECONDS - start))s)"

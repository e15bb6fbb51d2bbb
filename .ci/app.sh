#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage of orvin-config, the desktop application. Runs after
# ./scripts/test.sh and reuses its build/: that run built the application
# and passed its Qt tests (offscreen) with the rest of the suite. This
# stage checks what the suite does not: that the application was built at
# all, that it starts and answers --help, that its tests left a screenshot
# of every page, and that cmake --install puts the program, a valid desktop
# entry and the icon where desktop environments look for them.
set -euo pipefail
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
if ! command -v desktop-file-validate >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=900 desktop-file-utils >>"$log" 2>&1 || fail "installing desktop-file-utils"
fi

[[ -x build/app/orvin-config ]] || fail "build/app/orvin-config was not built (is qt6-base-dev installed?)"
[[ -x build/tests/app/orvin_config_tests ]] || fail "the application's tests were not built"

QT_QPA_PLATFORM=offscreen build/app/orvin-config --help >>"$log" 2>&1 || fail "orvin-config --help"
grep -q -- "--simulate" "$log" || fail "orvin-config --help does not offer --simulate"

for page in device profiles performance lighting buttons firmware; do
  [[ -s build/tests/app/screenshots/$page.png ]] || fail "no screenshot of the $page page"
done

DESTDIR="$stagedir" cmake --install build --prefix /usr >>"$log" 2>&1 || fail "cmake --install"
for f in usr/bin/orvin-config usr/share/applications/orvin-config.desktop \
  usr/share/icons/hicolor/scalable/apps/orvin-config.svg; do
  [[ -f "$stagedir/$f" ]] || fail "cmake --install did not install /$f"
done
desktop-file-validate "$stagedir/usr/share/applications/orvin-config.desktop" >>"$log" 2>&1 ||
  fail "the desktop entry is not valid"

echo "orvin-config: built, starts (--help), 6 page screenshots, installs binary, desktop entry (valid) and icon ($((SECONDS - start))s)"

#!/usr/bin/env bash
# Windows stage: cross-builds orvin_dll.dll, orvinctl.exe and the test suite
# for 64-bit and 32-bit Windows with MinGW-w64, checks what the DLLs export
# and import, and runs the suite and the programs under wine.
#
#   .ci/windows.sh install   install the cross compilers and wine; run it
#                            before the native build, since wine32 upgrades
#                            many amd64 packages
#   .ci/windows.sh           build and test both targets
#
# Build directories: build-win64, build-win32 (ORVIN_WIN_BUILD_ROOT overrides
# their parent). JOBS sets the build parallelism (at most 8).
set -euo pipefail

cd "$(dirname "$0")/.."
SRC=$(pwd)
ROOT=${ORVIN_WIN_BUILD_ROOT:-$SRC}
JOBS=${JOBS:-$(nproc)}
if [ "$JOBS" -gt 8 ]; then JOBS=8; fi

log() { printf '\n== %s\n' "$*"; }
fail() {
  printf 'windows stage: %s\n' "$*" >&2
  exit 1
}

install_tools() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
    googletest
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update
  apt-get install -y --no-install-recommends wine wine64 wine32:i386
}

tools_present() {
  command -v x86_64-w64-mingw32-g++-posix && command -v i686-w64-mingw32-g++-posix &&
    command -v wine && dpkg -s wine32:i386 && [ -d /usr/src/googletest ]
}

# Exactly the names of core/exports.txt, undecorated; the .def in step with
# the list; only system DLLs imported.
check_exports() {
  local objdump=$1 dll=$2
  diff -u <(sort "$SRC/core/exports.txt") \
    <("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort) ||
    fail "$dll does not export exactly core/exports.txt"
}

check_imports() {
  local objdump=$1 binary=$2 dll
  for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case $dll in
      kernel32.dll | msvcrt.dll | hid.dll | setupapi.dll | user32.dll | advapi32.dll) ;;
      *) fail "$binary imports $dll, which is not a system DLL" ;;
    esac
  done
}

start_wine() {
  WINE_BASE=$(mktemp -d /tmp/orvin-wine.XXXXXX)
  # A prefix that wineboot creates itself: over a directory that already
  # exists, wine's HID devices were seen to vanish after some seconds.
  export WINEPREFIX="$WINE_BASE/prefix"
  export WINEDEBUG=-all
  # No mono or gecko set-up: nothing here needs them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  trap stop_wine EXIT
  # The server and wine's service processes outlive the command that starts
  # them and keep its output open. They are started here, with their output
  # in a file and the server persistent, so no test's pipe is held and
  # ctest does not wait for them: wineboot creates the prefix (with a
  # server of its own, stopped again), then the persistent server runs and
  # a second wineboot starts the services under it.
  wineboot -i >"$WINE_BASE/boot.log" 2>&1 </dev/null || fail "wineboot failed"
  # Without a display wine creates no top-level window (the listener's is
  # one) unless its null graphics driver is chosen; it takes effect when the
  # services start again below.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
    >>"$WINE_BASE/boot.log" 2>&1 </dev/null || fail "cannot choose wine's null display driver"
  # A program that crashes ends at once (the debugger named here does not
  # exist) instead of waiting in wine's debugger until its test times out;
  # 32-bit and 64-bit programs each read their own view of the key.
  local view
  for view in /reg:32 /reg:64; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d no-debugger.exe /f "$view" >>"$WINE_BASE/boot.log" 2>&1 </dev/null ||
      fail "cannot turn wine's debugger off"
  done
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >"$WINE_BASE/server.log" 2>&1 </dev/null || fail "wineserver failed"
  wineboot >>"$WINE_BASE/boot.log" 2>&1 </dev/null || fail "wineboot failed"
}

stop_wine() {
  if [ -n "${WINE_BASE:-}" ] && [ -d "$WINE_BASE" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINE_BASE"
  fi
}

# wine brings its HID devices up a moment after wineboot returns; the suite
# needs them present. Waits (at most about 30 s) until the listing test sees
# them.
wait_for_wine_hid() {
  local tests=$1 try log="$WINE_BASE/hid-wait.log"
  for try in $(seq 60); do
    if timeout 60 "$SRC/cmake/wine-run.sh" "$tests" --gtest_filter='WindowsPlatformTest.Lists*' \
      </dev/null >"$log" 2>&1; then
      return
    fi
    sleep 0.5
  done
  cat "$log"
  fail "wine presents no HID device"
}

# The minimal host of docs/windows.md, built from the document itself and
# run next to the DLL: a C host loads the DLL, finds the plain names, calls
# through the C convention and sees no mouse among wine's HID devices.
run_c_host() {
  local triple=$1 build=$2
  local dir="$build/c-host"
  mkdir -p "$dir"
  sed -n '/^```c$/,/^```$/p' "$SRC/docs/windows.md" | sed '1d;$d' >"$dir/host.c"
  "$triple-gcc" -std=c11 -Wall -Wextra -Werror -I"$SRC/include" "$dir/host.c" -o "$dir/host.exe"
  cp "$build/orvin_dll.dll" "$dir/"
  local out
  # The Windows console ends lines with CR LF.
  out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" host.exe </dev/null | tr -d '\r') ||
    fail "$triple host.exe failed"
  printf '%s\n' "$out"
  grep -qx 'Get_dll_version: result 1, version 50' <<<"$out" || fail "$triple host: version"
  grep -qx 'Get_device_status: result 20, status 255' <<<"$out" || fail "$triple host: status"
}

# orvinctl.exe as a user runs it: on the simulated mouse, and against
# wine's own HID devices, where it finds no mouse (exit code 3).
run_orvinctl() {
  local triple=$1 build=$2 out rc
  out=$(timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" --simulate status </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: orvinctl --simulate status failed: $out"
  printf '%s\n' "$out"
  grep -q 'open to the application' <<<"$out" || fail "$triple: orvinctl --simulate status: $out"
  rc=0
  out=$(timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$out"
  [ "$rc" -eq 3 ] && grep -q 'no mouse found' <<<"$out" ||
    fail "$triple: orvinctl status without a mouse: exit $rc: $out"
}

build_and_test() {
  local triple=$1 build=$2
  local objdump="$triple-objdump"
  log "$triple: configure and build ($build)"
  mkdir -p "$build"
  cmake -S "$SRC" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchain-$triple.cmake" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; fail "$triple: configure failed"; }
  cmake --build "$build" -j"$JOBS"

  log "$triple: exports and imports"
  check_exports "$objdump" "$build/orvin_dll.dll"
  check_imports "$objdump" "$build/orvin_dll.dll"
  check_imports "$objdump" "$build/tools/orvinctl.exe"
  [ -f "$build/orvin_dll.lib" ] || fail "$triple: no import library"

  log "$triple: test suite under wine"
  wait_for_wine_hid "$build/tests/orvin_tests.exe"
  ctest --test-dir "$build" --output-on-failure -j"$JOBS" --timeout 60

  log "$triple: orvinctl.exe"
  run_orvinctl "$triple" "$build"

  log "$triple: C host"
  run_c_host "$triple" "$build"
}

main() {
  if [ "${1:-}" = install ]; then
    install_tools
    return
  fi
  tools_present >/dev/null 2>&1 || install_tools
  diff -u <(sort "$SRC/core/exports.txt") \
    <(sed -n 's/^    \([A-Za-z_0-9]*\)$/\1/p' "$SRC/core/win/orvin_dll.def" | sort) ||
    fail "core/win/orvin_dll.def is not in step with core/exports.txt"
  start_wine
  local started=$SECONDS
  build_and_test x86_64-w64-mingw32 "$ROOT/build-win64"
  build_and_test i686-w64-mingw32 "$ROOT/build-win32"
  log "windows stage passed in $((SECONDS - started)) s"
}

main "$@"

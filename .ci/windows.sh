#!/usr/bin/env bash
# Windows stage: cross-builds orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe
# (which loads them at run time) and the test suite
# for 64-bit and 32-bit Windows with MinGW-w64, checks what the DLLs export
# and import, and runs the suite and the programs under wine.
#
#   .ci/windows.sh install   install the cross compilers and wine (when
#                            missing); run it before the native build,
#                            since wine32 upgrades many amd64 packages
#   .ci/windows.sh           build and test both targets
#
# Build directories: build-win64, build-win32 (ORVIN_WIN_BUILD_ROOT overrides
# their parent). JOBS sets the build parallelism (at most 8).
#
# Output: a few lines per target (what was built, what ran and passed, how
# long); the whole log ($ROOT/build-win-logs/windows.log) is printed when
# the stage fails.
set -euo pipefail

cd "$(dirname "$0")/.."
SRC=$(pwd)
ROOT=${ORVIN_WIN_BUILD_ROOT:-$SRC}
JOBS=${JOBS:-$(nproc)}
if [ "$JOBS" -gt 8 ]; then JOBS=8; fi

log() { printf '\n== %s\n' "$*"; }
# A summary line: to the stage's output and to its log.
say() {
  printf '%s\n' "$*" >&3
  printf '%s\n' "$*"
}
fail() {
  printf 'windows stage: %s\n' "$*" >&2
  exit 1
}

# Everything goes to the log; fd 3 is the stage's own output. On failure
# the whole log follows.
quiet_output() {
  LOG_DIR="$ROOT/build-win-logs"
  mkdir -p "$LOG_DIR"
  STAGE_LOG="$LOG_DIR/windows.log"
  exec 3>&1 >"$STAGE_LOG" 2>&1
}
print_log_on_failure() {
  local rc=$?
  stop_wine
  if [ "$rc" -ne 0 ] && [ -n "${STAGE_LOG:-}" ]; then
    printf 'windows stage failed (exit code %s); its whole log:\n' "$rc" >&3
    cat "$STAGE_LOG" >&3
  fi
  exit "$rc"
}

install_tools() {
  export DEBIAN_FRONTEND=noninteractive
  # Other installs may run at the same moment on a shared machine.
  local apt=(apt-get -o DPkg::Lock::Timeout=900)
  "${apt[@]}" install -y --no-install-recommends g++-mingw-w64-x86-64-posix \
    g++-mingw-w64-i686-posix googletest
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends wine wine64 wine32:i386
}

tools_present() {
  command -v x86_64-w64-mingw32-g++-posix && command -v i686-w64-mingw32-g++-posix &&
    command -v wine && dpkg -s wine32:i386 && [ -d /usr/src/googletest ]
}

# Exactly the names of core/exports.txt, undecorated; the .def in step with
# the list; only system DLLs imported.
check_exports() {
  local objdump=$1 dll=$2
  shift 2
  diff -u <({ cat "$SRC/core/exports.txt"; [ "$#" -eq 0 ] || printf '%s\n' "$@"; } | sort) \
    <("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort) ||
    fail "$dll does not export exactly core/exports.txt"
}

check_imports() {
  local objdump=$1 binary=$2 dll
  for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'); do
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
  # The prefix is set up while the first target builds (boot_wine in the
  # background); wine_ready waits for it before the first program runs.
  boot_wine >"$WINE_BASE/boot-steps.log" 2>&1 3>&- &
  WINE_BOOT_PID=$!
}

wine_ready() {
  if [ -n "${WINE_BOOT_PID:-}" ]; then
    local rc=0
    wait "$WINE_BOOT_PID" || rc=$?
    WINE_BOOT_PID=""
    cat "$WINE_BASE/boot-steps.log"
    [ "$rc" -eq 0 ] || fail "the wine prefix could not be set up (see above and $WINE_BASE/boot.log)"
    say "wine prefix ready"
  fi
}

boot_wine() {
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
  if [ -n "${WINE_BOOT_PID:-}" ]; then wait "$WINE_BOOT_PID" || true; fi
  if [ -n "${WINE_BASE:-}" ] && [ -d "$WINE_BASE" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINE_BASE"
  fi
}

# wine brings its HID devices up a moment after wineboot returns; the suite
# needs them present. Waits (at most about 30 s) until the listing test sees
# them.
wait_for_wine_hid() {
  local tests=$1 log="$WINE_BASE/hid-wait.log"
  for _ in $(seq 60); do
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
  # shellcheck disable=SC2016 # the $ are the patterns' line ends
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

# orvinctl.exe as a user runs it: it loads orvin_dll_sim.dll for
# --simulate and orvin_dll.dll otherwise, from its own folder (the build
# copies both there); against wine's own HID devices it finds no mouse
# (exit code 3), and a library that is not there is named (exit code 3).
run_orvinctl() {
  local triple=$1 build=$2 out rc
  if [ ! -f "$build/tools/orvin_dll.dll" ] || [ ! -f "$build/tools/orvin_dll_sim.dll" ]; then
    fail "$triple: the DLLs are not beside orvinctl.exe"
  fi
  out=$(timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" --simulate status </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: orvinctl --simulate status failed: $out"
  printf '%s\n' "$out"
  grep -q 'open to the application' <<<"$out" || fail "$triple: orvinctl --simulate status: $out"
  rc=0
  out=$(timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$out"
  if ! { [ "$rc" -eq 3 ] && grep -q 'no mouse found' <<<"$out"; }; then
    fail "$triple: orvinctl status without a mouse: exit $rc: $out"
  fi
  rc=0
  out=$(ORVIN_DLL='C:\no\such.dll' timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$out"
  if ! { [ "$rc" -eq 3 ] && grep -qF 'no\such.dll' <<<"$out"; }; then
    fail "$triple: orvinctl status with ORVIN_DLL naming no file: exit $rc: $out"
  fi
}

build_and_test() {
  local triple=$1 build=$2 started=$SECONDS step
  local objdump="$triple-objdump"
  log "$triple: configure and build ($build)"
  mkdir -p "$build"
  # Debug without debug information: assertions stay on, and the static
  # links of the programs (most of the stage's build time with DWARF) are
  # much faster. Neither wine nor the tests read the debug information.
  cmake -S "$SRC" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 \
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchain-$triple.cmake" ||
    fail "$triple: configure failed"
  cmake --build "$build" -j"$JOBS" || fail "$triple: build failed"
  say "$triple: built the DLL, orvinctl.exe and the test suite ($((SECONDS - started)) s)"

  log "$triple: exports and imports"
  check_exports "$objdump" "$build/orvin_dll.dll"
  check_imports "$objdump" "$build/orvin_dll.dll"
  check_exports "$objdump" "$build/orvin_dll_sim.dll" Sim_plug Sim_unplug Sim_get_mode \
    Sim_inject_event Sim_virtual_time_ms Sim_set_pace
  check_imports "$objdump" "$build/orvin_dll_sim.dll"
  check_imports "$objdump" "$build/tools/orvinctl.exe"
  # orvinctl.exe loads the DLL at run time: it neither imports it nor
  # carries a copy (it exports nothing).
  if "$objdump" -p "$build/tools/orvinctl.exe" | grep -qi 'DLL Name: orvin_dll'; then
    fail "$triple: orvinctl.exe imports orvin_dll instead of loading it"
  fi
  if "$objdump" -p "$build/tools/orvinctl.exe" | grep -q '^\[Ordinal/Name Pointer\] Table'; then
    fail "$triple: orvinctl.exe exports names (a copy of the library?)"
  fi
  [ -f "$build/orvin_dll.lib" ] || fail "$triple: no import library"
  say "$triple: exports match core/exports.txt (the simulated DLL's with the Sim_ controls), only system DLLs imported, orvinctl.exe loads the DLL at run time"

  log "$triple: test suite under wine"
  step=$SECONDS
  wine_ready
  wait_for_wine_hid "$build/tests/orvin_tests.exe"
  # The whole suite in one wine process: starting wine once per test cost
  # most of the run. The thread-heavy tests also run in fresh processes
  # below.
  # The unload test runs in a process of its own: it loads the DLL beside
  # the suite's static copy of the library, and both register the
  # listener's window class under the process's main module, so a listener
  # the static copy started earlier in the same process would own the
  # class and take the DLL window's messages.
  local out="$build/suite.log"
  timeout 600 "$SRC/cmake/wine-run.sh" "$build/tests/orvin_tests.exe" --gtest_brief=1 \
    --gtest_filter='-DllUnloadTest.*' </dev/null >"$out" 2>&1 3>&- ||
    { cat "$out"; fail "$triple: test suite failed"; }
  timeout 120 "$SRC/cmake/wine-run.sh" "$build/tests/orvin_tests.exe" --gtest_brief=1 \
    --gtest_filter='DllUnloadTest.*' </dev/null >>"$out" 2>&1 3>&- ||
    { cat "$out"; fail "$triple: unload test failed"; }
  cat "$out"
  say "$triple: suite under wine: $(tr -d '\r' <"$out" | grep -E '^\[  PASSED  \]' | sed 's/^\[  PASSED  \] *//' | paste -sd ' ') ($((SECONDS - step)) s)"

  log "$triple: thread-heavy tests repeated under wine"
  # Into a file, not a pipe: a wine process started on the way may outlive
  # the run and would hold a pipe open.
  local repeat_out="$build/repeat.log"
  bash "$SRC/.ci/repeat.sh" "$build/tests/orvin_tests.exe" "$SRC/cmake/wine-run.sh" \
    >"$repeat_out" 2>&1 3>&- || { cat "$repeat_out"; fail "$triple: repeated thread tests failed"; }
  cat "$repeat_out"
  while IFS= read -r line; do say "$triple: $line"; done <"$repeat_out"

  log "$triple: orvinctl.exe"
  run_orvinctl "$triple" "$build"

  log "$triple: C host"
  run_c_host "$triple" "$build"
  say "$triple: orvinctl.exe and the C host of docs/windows.md ran under wine ($((SECONDS - started)) s in all)"
}

main() {
  if [ "${1:-}" = install ]; then
    tools_present >/dev/null 2>&1 || install_tools
    return
  fi
  quiet_output
  trap print_log_on_failure EXIT
  tools_present >/dev/null 2>&1 || install_tools
  diff -u <(sort "$SRC/core/exports.txt") \
    <(sed -n 's/^    \([A-Za-z_0-9]*\)$/\1/p' "$SRC/core/win/orvin_dll.def" | sort) ||
    fail "core/win/orvin_dll.def is not in step with core/exports.txt"
  local started=$SECONDS
  start_wine
  build_and_test x86_64-w64-mingw32 "$ROOT/build-win64"
  build_and_test i686-w64-mingw32 "$ROOT/build-win32"
  say "windows stage passed in $((SECONDS - started)) s"
}

main "$@"

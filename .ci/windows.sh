#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows stage: cross-builds orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe
# (which loads them at run time) and the test suite
# for 64-bit and 32-bit Windows with MinGW-w64, checks what the DLLs export
# and import, and runs the suite and the programs under wine. Then the
# release files of each target (.ci/windows-release.sh: optimised, stripped,
# version resources, the web configurator's page built once with
# web/build.sh, the NSIS installer) are installed silently under wine,
# used (orvinctl, hosts linked by lld-link and by MinGW against the
# installed import libraries, file names in four scripts, the web
# configurator's server over loopback) and uninstalled.
#
#   .ci/windows.sh install   install the cross compilers and wine (when
#                            missing); run it before the native build,
#                            since wine32 upgrades many amd64 packages
#   .ci/windows.sh           build and test both targets
#   .ci/windows.sh release   only the release files and installers (builds
#                            what ships, not the suite)
#
# Build directories: build-win64, build-win32, with the release files and
# installers in their out/ folders (ORVIN_WIN_BUILD_ROOT overrides their
# parent). JOBS sets the build parallelism (at most 8).
#
# Output: a few lines per target (what was built, what ran and passed, how
# long); the whole log ($ROOT/build-win-logs/windows.log) is printed when
# the stage fails.
set -euo pipefail
# grep -q on a pipe that reads all of it first: grep -q stops at the first
# match, and the program still writing into the pipe then fails with
# SIGPIPE, which pipefail makes the pipeline's status.
matches() { grep "$@" <<<"$(cat)"; }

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
    g++-mingw-w64-i686-posix googletest nsis clang lld llvm icoutils cmark-gfm
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends wine wine64 wine32:i386
}

tools_present() {
  command -v x86_64-w64-mingw32-g++-posix && command -v i686-w64-mingw32-g++-posix &&
    command -v wine && dpkg -s wine32:i386 && [ -d /usr/src/googletest ] &&
    command -v makensis && command -v clang && command -v lld-link && command -v llvm-dlltool &&
    command -v icotool && command -v cmark-gfm && command -v emcmake
}

# Exactly the names of core/exports.txt, undecorated (the .def is written
# from that list at configure time); only system DLLs imported.
check_exports() {
  local objdump=$1 dll=$2
  shift 2
  diff -u <({ cat "$SRC/core/exports.txt"; [ "$#" -eq 0 ] || printf '%s\n' "$@"; } | sort) \
    <("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort) ||
    fail "$dll does not export exactly core/exports.txt"
}

# check_imports OBJDUMP BINARY [DLL...]: the DLLs named after the binary
# are allowed besides those every binary may import.
check_imports() {
  local objdump=$1 binary=$2 dll
  shift 2
  for dll in $("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'); do
    case " kernel32.dll msvcrt.dll hid.dll setupapi.dll user32.dll advapi32.dll $* " in
      *" $dll "*) ;;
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
    printf 'wine prefix ready\n'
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
  run_sim_state "$triple" "$build"
  # A file that is no DLL: the system's text with the file named in it.
  local bad="$WINE_BASE/not-a-dll.dll"
  printf 'not a library\n' >"$bad"
  rc=0
  out=$(ORVIN_DLL="$(winepath -w "$bad" 2>/dev/null)" timeout 60 "$SRC/cmake/wine-run.sh" \
    "$build/tools/orvinctl.exe" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$out"
  if ! { [ "$rc" -eq 3 ] && grep -qF '(error 193)' <<<"$out" && ! grep -qF '%1' <<<"$out"; }; then
    fail "$triple: orvinctl status with ORVIN_DLL naming a file that is no DLL: exit $rc: $out"
  fi
  rc=0
  out=$(ORVIN_DLL='C:\no\such.dll' timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$out"
  if ! { [ "$rc" -eq 3 ] && grep -qF 'no\such.dll' <<<"$out"; }; then
    fail "$triple: orvinctl status with ORVIN_DLL naming no file: exit $rc: $out"
  fi
  # ORVIN_DLL naming a folder outside the ANSI code page (Greek and CJK):
  # read through the wide-character call, the path arrives whole.
  local odd="$WINEPREFIX/drive_c/orvin Ω目"
  mkdir -p "$odd"
  cp "$build/tools/orvin_dll_sim.dll" "$odd/"
  out=$(LANG=C.UTF-8 ORVIN_DLL='C:\orvin Ω目\orvin_dll_sim.dll' timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" --simulate status </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: orvinctl with ORVIN_DLL in a non-ASCII folder failed: $out"
  grep -q 'open to the application' <<<"$out" || fail "$triple: ORVIN_DLL in a non-ASCII folder: $out"
  rm -rf "$odd"
  # A library in the working folder is never loaded: orvinctl.exe alone in
  # a folder, run from one that holds the simulated DLL, finds none.
  local alone cwd
  alone=$(mktemp -d "$WINE_BASE/alone.XXXXXX")
  cwd=$(mktemp -d "$WINE_BASE/cwd.XXXXXX")
  cp "$build/tools/orvinctl.exe" "$alone/"
  cp "$build/tools/orvin_dll_sim.dll" "$cwd/"
  rc=0
  out=$(cd "$cwd" && timeout 60 "$SRC/cmake/wine-run.sh" "$alone/orvinctl.exe" --simulate status </dev/null 2>&1 | tr -d '\r') || rc=$?
  if ! { [ "$rc" -eq 3 ] && grep -q 'cannot load the library' <<<"$out"; }; then
    fail "$triple: orvinctl.exe loaded a library from the working folder: exit $rc: $out"
  fi
  rm -rf "$alone" "$cwd"
}

# The simulated mouse keeps its state in a file under Windows too: a
# setting made by one orvinctl.exe is there for the next, a refusal called
# up in one run fails the next command (exit 1), and sim reset starts over.
run_sim_state() {
  local triple=$1 build=$2 dir file out rc
  dir=$(mktemp -d "$WINE_BASE/sim-state.XXXXXX")
  file=$(winepath -w "$dir/mouse.state" 2>/dev/null) || fail "$triple: winepath failed"
  sim() { timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" --simulate --simulate-state "$file" "$@" </dev/null 2>&1 | tr -d '\r'; }
  rate() { sim --json profile export 1 - | sed -n 's/.*"reportRate": *\([0-9]*\).*/\1/p'; }
  sim set rate 1 500 >/dev/null || fail "$triple: orvinctl --simulate set rate failed"
  [ "$(rate)" = 500 ] || fail "$triple: the simulated mouse did not keep its report rate"
  [ -f "$dir/mouse.state" ] || fail "$triple: no state file at $file"
  sim sim refuse 1 >/dev/null || fail "$triple: orvinctl --simulate sim refuse failed"
  rc=0
  out=$(timeout 60 "$SRC/cmake/wine-run.sh" "$build/tools/orvinctl.exe" --simulate --simulate-state "$file" set rate 1 250 </dev/null 2>&1 | tr -d '\r') || rc=$?
  if ! { [ "$rc" -eq 1 ] && grep -q 'did not accept the report rate' <<<"$out"; }; then
    fail "$triple: a refusal called up did not fail the next command: exit $rc: $out"
  fi
  sim sim reset >/dev/null || fail "$triple: orvinctl --simulate sim reset failed"
  [ "$(rate)" = 1000 ] || fail "$triple: sim reset did not start the mouse fresh"
  printf '%s: orvinctl.exe --simulate kept the mouse in %s\n' "$triple" "$file"
}

build_and_test() {
  local triple=$1 build=$2 started=$SECONDS step
  local objdump="$triple-objdump"
  log "$triple: configure and build ($build)"
  mkdir -p "$build"
  # One tree per target: what ships (the library's objects, the loader,
  # the forms, orvinctl) optimised with line tables, as released; the test
  # suite, which links those very objects, without optimisation or debug
  # information, so its static links stay fast
  # (.ci/windows-release.sh configure).
  bash "$SRC/.ci/windows-release.sh" configure "$triple" "$build" || fail "$triple: configure failed"
  cmake --build "$build" -j"$JOBS" || fail "$triple: build failed"
  local built="built the DLLs, orvinctl.exe and the test suite ($((SECONDS - started)) s)"

  log "$triple: exports and imports"
  check_exports "$objdump" "$build/orvin_dll.dll"
  check_imports "$objdump" "$build/orvin_dll.dll"
  # shellcheck disable=SC2046 # one name per line, each its own argument
  check_exports "$objdump" "$build/orvin_dll_sim.dll" $(grep -v '^#' "$SRC/sim/dll/exports.txt")
  check_imports "$objdump" "$build/orvin_dll_sim.dll"
  if [ ! -f "$build/orvin_dll.lib" ] || [ ! -f "$build/liborvin_dll.dll.a" ]; then
    fail "$triple: no import library (MSVC orvin_dll.lib, MinGW liborvin_dll.dll.a)"
  fi
  say "$triple: $built; exports match core/exports.txt (the simulated DLL's with the Sim_ controls), only system DLLs imported"

  log "$triple: test suite under wine"
  step=$SECONDS
  wine_ready
  wait_for_wine_hid "$build/tests/orvin_tests.exe"
  # The suite as docs/windows.md runs it: ctest, a wine process per test
  # (the unload tests, which need a process of their own, get one), the
  # build tree's own tests (the shipped flags) with them. Into a file, not
  # a pipe: a wine process started on the way may outlive the run.
  local out="$build/suite.log"
  # Now and then wine cannot start one of the many test processes at once
  # ("Application could not be started", before the test runs a line):
  # the tests that failed that way, and only those, run once more.
  if ! timeout 900 ctest --test-dir "$build" --output-on-failure -j"$JOBS" --timeout 120 \
    </dev/null >"$out" 2>&1 3>&-; then
    if grep -q "Application could not be started" "$out" &&
      timeout 300 ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 120 \
        </dev/null >"$out.again" 2>&1 3>&-; then
      echo "$triple: tests wine could not start, run again: $(grep -c 'Passed' "$out.again")" >>"$out"
    else
      cat "$out" "$out.again" 2>/dev/null
      fail "$triple: ctest under wine failed"
    fi
  fi
  cat "$out"
  local suite
  suite="ctest: $(tr -d '\r' <"$out" | grep -E '^[0-9]+% tests passed' | tail -1) ($((SECONDS - step)) s)"

  log "$triple: thread-heavy tests repeated under wine"
  # Into a file, not a pipe: a wine process started on the way may outlive
  # the run and would hold a pipe open.
  local repeat_out="$build/repeat.log"
  bash "$SRC/.ci/repeat.sh" "$build/tests/orvin_tests.exe" "$SRC/cmake/wine-run.sh" \
    >"$repeat_out" 2>&1 3>&- || { cat "$repeat_out"; fail "$triple: repeated thread tests failed"; }
  cat "$repeat_out"

  log "$triple: C host"
  run_c_host "$triple" "$build"
  say "$triple: under wine: $suite; $(paste -sd ';' "$repeat_out" | sed 's/;/; /g'); the C host of docs/windows.md ran ($((SECONDS - started)) s in all)"
}

# A version resource with the project's version (its strings are UTF-16).
check_version_resource() {
  local binary=$1 version=$2
  strings -el "$binary" | matches -qx FileVersion || fail "$binary has no version resource"
  strings -el "$binary" | matches -qx "$version" || fail "$binary: version resource without $version"
}

# The host of .ci/windows-linkhost.c built as a developer's project would:
# tests/win/consumer finds the installed CMake package (find_package) and
# links orvin_dll::orvin_dll, once with clang for the MSVC target and
# lld-link (/safeseh on 32-bit; Debug: the package serves every
# configuration) and once with MinGW (Release). The package must give
# orvin_dll.lib to the first and liborvin_dll.dll.a to the second. Neither
# has a C runtime: kernel32's import library for the MSVC target is made
# here from three names. Each host runs with the installed bin folder on
# wine's PATH.
run_link_hosts() {
  local triple=$1 dir=$2 prefix=$3 bin_windows=$4 machine msvc_target entry=entry
  mkdir -p "$dir"
  if [ "$triple" = i686-w64-mingw32 ]; then
    machine=i386 msvc_target=i686-pc-windows-msvc entry=_entry
    printf 'LIBRARY kernel32.dll\nEXPORTS\nGetStdHandle@4\nWriteFile@20\nExitProcess@4\n' >"$dir/kernel32.def"
  else
    machine=i386:x86-64 msvc_target=x86_64-pc-windows-msvc
    printf 'LIBRARY kernel32.dll\nEXPORTS\nGetStdHandle\nWriteFile\nExitProcess\n' >"$dir/kernel32.def"
  fi
  llvm-dlltool -m "$machine" -k -d "$dir/kernel32.def" -l "$dir/kernel32.lib"
  local consumer="$SRC/tests/win/consumer" common=(-DORVIN_HOST_SOURCE="$SRC/.ci/windows-linkhost.c"
    -Dorvin_dll_DIR="$prefix/lib/cmake/orvin_dll")
  rm -rf "$dir/msvc" "$dir/mingw"
  if ! { cmake -S "$consumer" -B "$dir/msvc" -DCMAKE_BUILD_TYPE=Debug "${common[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$consumer/clang-msvc.cmake" -DORVIN_MSVC_TARGET="$msvc_target" \
    -DORVIN_HOST_FLAGS="-Wall;-Wextra;-Werror" -DORVIN_KERNEL32="$dir/kernel32.lib" \
    "-DORVIN_ENTRY=-Xlinker;/entry:entry" >"$dir/msvc.log" 2>&1 &&
    cmake --build "$dir/msvc" >>"$dir/msvc.log" 2>&1; }; then
    cat "$dir/msvc.log"
    fail "$triple: the CMake consumer with clang for $msvc_target failed"
  fi
  matches -qF "orvin_dll import library: $prefix/lib/orvin_dll.lib" <"$dir/msvc.log" ||
    fail "$triple: the package gave the MSVC-target consumer another import library"
  if ! { cmake -S "$consumer" -B "$dir/mingw" -DCMAKE_BUILD_TYPE=Release "${common[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchain-$triple.cmake" \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DORVIN_KERNEL32=kernel32 \
    -DORVIN_HOST_FLAGS="-ffreestanding;-fno-builtin;-Wall;-Wextra;-Werror" \
    "-DORVIN_ENTRY=-nostdlib;-Wl,-e,$entry" >"$dir/mingw.log" 2>&1 &&
    cmake --build "$dir/mingw" >>"$dir/mingw.log" 2>&1; }; then
    cat "$dir/mingw.log"
    fail "$triple: the CMake consumer with MinGW failed"
  fi
  matches -qF "orvin_dll import library: $prefix/lib/liborvin_dll.dll.a" <"$dir/mingw.log" ||
    fail "$triple: the package gave the MinGW consumer another import library"
  local host out
  for host in msvc mingw; do
    out=$(cd "$dir/$host" && WINEPATH="$bin_windows" timeout 60 "$SRC/cmake/wine-run.sh" host.exe \
      </dev/null | tr -d '\r') || fail "$triple: the $host consumer's host.exe failed: $out"
    printf '%s: %s\n' "$host" "$out"
    grep -qx 'Get_dll_version: result 1, version 50' <<<"$out" || fail "$triple $host: version"
    grep -qx 'Get_device_status: result 20, status 255' <<<"$out" || fail "$triple $host: status"
  done
}

# The installed orvinctl.exe writes and reads files named in Greek,
# Cyrillic, CJK and emoji under exactly those names; it reads JSON with a
# byte order mark, with CR LF and in UTF-16; its messages name a file in
# UTF-8.
run_unicode_table() {
  local triple=$1 ctl=$2 dir=$3 name out rc
  rm -rf "$dir"
  mkdir -p "$dir"
  local names=('Ωmega.json' 'Привет.json' '日本語.json' '🐭 mouse.json')
  for name in "${names[@]}"; do
    out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate profile export 1 "$name" \
      </dev/null 2>&1 | tr -d '\r') || fail "$triple: export to '$name' failed: $out"
    [ -f "$dir/$name" ] || fail "$triple: export 1 '$name' wrote $(ls "$dir")"
    out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate -y profile import 2 "$name" \
      </dev/null 2>&1 | tr -d '\r') || fail "$triple: import from '$name' failed: $out"
  done
  [ "$(find "$dir" -type f | wc -l)" -eq "${#names[@]}" ] || fail "$triple: unexpected files: $(ls "$dir")"
  { printf '\xef\xbb\xbf'; cat "$dir/Ωmega.json"; } >"$dir/mark.json"
  sed 's/$/\r/' "$dir/Ωmega.json" >"$dir/crlf.json"
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$dir/Ωmega.json"; } >"$dir/utf16.json"
  for name in mark.json crlf.json utf16.json; do
    out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate -y profile import 3 "$name" \
      </dev/null 2>&1 | tr -d '\r') || fail "$triple: import from $name failed: $out"
  done
  # UTF-16 without its mark is named as such.
  iconv -f UTF-8 -t UTF-16LE "$dir/Ωmega.json" >"$dir/unmarked.json"
  rc=0
  out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate -y profile import 3 unmarked.json \
    </dev/null 2>&1 | tr -d '\r') || rc=$?
  if ! { [ "$rc" -eq 2 ] && grep -qF 'unmarked.json: is UTF-16 text (little-endian) without a byte order mark' <<<"$out"; }; then
    fail "$triple: UTF-16 without a mark: exit $rc: $out"
  fi
  rc=0
  out=$(cd "$dir" && timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate -y profile import 1 'Δin.json' \
    </dev/null 2>&1 | tr -d '\r') || rc=$?
  if ! { [ "$rc" -eq 4 ] && grep -qF 'Δin.json: does not exist' <<<"$out"; }; then
    fail "$triple: a missing 'Δin.json': exit $rc: $out"
  fi
}

# The installer of the release build, under wine: the 64-bit one refuses a
# 32-bit prefix; an older build of the same installer (a lower version, one
# more file) installed, then this one over it with the PATH option (the
# older one's files gone, the simulated mouse's state kept, the entry
# named, sized and linked, the user's PATH extended), the older one then
# refused as a downgrade; the installed programs and libraries in use; the
# 32-bit one beside the 64-bit one as two entries; a silent uninstall
# leaving no file, folder, registry key, PATH entry, Start-menu entry,
# temporary copy or (asked for) state file.
reg_value() {
  wine reg query "$1" /v "$2" ${3:+"$3"} </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# While a program of the install runs (here the web configurator's server),
# neither the uninstaller nor a setup over it changes anything: each names
# it and, under /S, ends with exit code 6.
refuse_while_running() {
  local triple=$1 setup=$2 dir=$3 windows_dir=$4 log="$WINE_BASE/orvin-web.log" pid rc
  wine "$dir/bin/orvin-web.exe" --no-browser --port 0 </dev/null >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    ! grep -q 'http://127.0.0.1:' "$log" || break
    sleep 0.3
  done
  grep -q 'http://127.0.0.1:' "$log" || { kill "$pid"; fail "$triple: orvin-web.exe did not start: $(cat "$log")"; }
  rc=0
  # In place (_?=), so that its exit code is the uninstaller's own; the
  # folder's short name, since _?= takes the rest of the command line
  # unquoted and wine quotes an argument with a space.
  local short
  short=$(winepath -s "$windows_dir" 2>/dev/null | tr -d '\r')
  timeout 60 wine "$dir/uninstall.exe" /S "_?=$short" </dev/null || rc=$?
  local setup_rc=0
  timeout 120 wine "$setup" /S </dev/null || setup_rc=$?
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ "$rc" -eq 6 ] || fail "$triple: the uninstaller with orvin-web.exe running: exit code $rc, not 6"
  [ "$setup_rc" -eq 6 ] || fail "$triple: the setup with orvin-web.exe running: exit code $setup_rc, not 6"
  if ! { [ -f "$dir/bin/orvin-web.exe" ] && [ -f "$dir/uninstall.exe" ] && [ -f "$dir/bin/orvinctl.exe" ]; }; then
    fail "$triple: a refused uninstall removed files"
  fi
}

refuse_32bit_windows() {
  local setup=$1 prefix="$WINE_BASE/prefix32" rc=0
  # A prefix of its own, 32-bit, with its own server for the moment.
  WINEPREFIX=$prefix WINEARCH=win32 wineboot -i >"$WINE_BASE/boot32.log" 2>&1 </dev/null ||
    fail "cannot set up a 32-bit wine prefix"
  WINEPREFIX=$prefix timeout 120 wine "$setup" /S </dev/null || rc=$?
  [ -z "$(find "$prefix/drive_c" -iname 'orvin*' -print -quit)" ] ||
    fail "the 64-bit installer installed on 32-bit Windows"
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  [ "$rc" -eq 3 ] || fail "the 64-bit installer on 32-bit Windows: exit code $rc, not 3"
}

test_installer() {
  local triple=$1 out=$2 started=$SECONDS setup older view program_files arch bits
  setup=$(ls "$out"/orvin-*-setup.exe)
  older=$(ls "$out"/older/orvin-*-setup.exe)
  if [ "$triple" = x86_64-w64-mingw32 ]; then
    view=/reg:64 program_files='Program Files' arch=win64 bits=64-bit
    refuse_32bit_windows "$setup"
  else
    view=/reg:32 program_files='Program Files (x86)' arch=win32 bits=32-bit
  fi
  local version
  version=$(basename "$setup" | sed 's/^orvin-\([^-]*\)-.*/\1/')
  local dir="$WINEPREFIX/drive_c/$program_files/orvin" windows_dir="C:\\$program_files\\orvin"
  local key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\orvin-$arch"
  local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/orvin ($bits)"
  [ ! -e "$dir" ] || fail "$triple: $dir exists before the install"
  wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\keep' /f </dev/null >/dev/null ||
    fail "$triple: cannot set the user's PATH"

  timeout 120 wine "$older" /S </dev/null || fail "$triple: silent install of the older build failed"
  [ -f "$dir/share/orvin-old/retired.txt" ] || fail "$triple: the older build did not install"
  timeout 60 "$SRC/cmake/wine-run.sh" "$dir/bin/orvinctl.exe" --simulate set rate 1 500 </dev/null ||
    fail "$triple: the older build's orvinctl --simulate set rate failed"
  local state
  state=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/orvin/sim-mouse.state')
  [ -n "$state" ] || fail "$triple: no simulated mouse state under %LOCALAPPDATA%"
  # The service starts at login only when asked (/STARTATLOGIN): a shortcut
  # in the user's Startup folder, one per architecture.
  local startup
  startup=$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' Startup '')
  startup="$(winepath -u "$startup" 2>/dev/null)/orvin automatic profiles ($bits).lnk"
  [ ! -e "$startup" ] || fail "$triple: the service starts at login without /STARTATLOGIN"

  # The Start menu's command prompt: orvinctl on its PATH (before the
  # user's PATH has it).
  local text
  text=$(cd "$WINE_BASE" && timeout 60 wine cmd /c call "$windows_dir\\orvin-prompt.cmd" '&&' \
    orvinctl --version </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: orvinctl in the Start menu's command prompt: $text"
  grep -q "^orvinctl " <<<"$text" || fail "$triple: the command prompt: $text"

  # The older build's entry moved to the name 0.50 and earlier used
  # ("orvin"), as an install of those looks: the upgrade finds it there too
  # and removes it with the install.
  local legacy='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orvin' name value
  for name in DisplayName DisplayVersion InstallLocation UninstallString; do
    value=$(reg_value "$key" "$name" "$view")
    wine reg add "$legacy" /v "$name" /d "$value" /f "$view" </dev/null >/dev/null ||
      fail "$triple: cannot write the older entry"
  done
  wine reg delete "$key" /f "$view" </dev/null >/dev/null || fail "$triple: cannot move the older entry"

  timeout 120 wine "$setup" /S /ADDTOPATH /STARTATLOGIN </dev/null || fail "$triple: silent upgrade failed"
  diff -u <(cd "$out/stage" && find . -type f | sort) \
    <(cd "$dir" && find . -type f ! -name uninstall.exe | sort) ||
    fail "$triple: after the upgrade the installed files differ from the staged ones"
  [ -f "$state" ] || fail "$triple: the upgrade removed the simulated mouse's state"
  if wine reg query "$legacy" "$view" </dev/null >/dev/null 2>&1; then
    fail "$triple: the upgrade left the older entry $legacy"
  fi
  [ -f "$dir/uninstall.exe" ] || fail "$triple: no uninstall.exe"
  [ "$(reg_value "$key" DisplayName "$view")" = "orvin $version ($bits)" ] ||
    fail "$triple: DisplayName is '$(reg_value "$key" DisplayName "$view")'"
  [ "$(reg_value "$key" DisplayVersion "$view")" = "$version" ] || fail "$triple: DisplayVersion"
  local size
  size=$(reg_value "$key" EstimatedSize "$view")
  [ "$((size))" -ge "$(($(du -sk "$dir" | cut -f1) / 2))" ] || fail "$triple: EstimatedSize $size"
  reg_value "$key" URLInfoAbout "$view" | matches -q '^https://' || fail "$triple: no URLInfoAbout"
  reg_value "$key" HelpLink "$view" | matches -q '^https://' || fail "$triple: no HelpLink"
  reg_value "$key" UninstallString "$view" | matches -qi 'uninstall.exe' ||
    fail "$triple: no uninstall entry in the registry"
  [ "$(reg_value 'HKCU\Environment' Path '')" = "C:\\keep;$windows_dir\\bin" ] ||
    fail "$triple: the user's PATH is '$(reg_value 'HKCU\Environment' Path '')'"
  local link
  for link in "orvin documentation" "orvin command prompt" "orvin automatic profiles"; do
    [ -f "$menu/$link.lnk" ] || fail "$triple: Start-menu entries: $(find "$menu" 2>&1 | paste -sd ' ')"
  done
  # Both shortcuts of the service start the installed program.
  for link in "$menu/orvin automatic profiles.lnk" "$startup"; do
    [ -f "$link" ] || fail "$triple: /STARTATLOGIN made no $link"
    strings -el "$link" | matches -qiF "$windows_dir\\bin\\orvin-autoprofile.exe" ||
      fail "$triple: $link does not start $windows_dir\\bin\\orvin-autoprofile.exe"
  done
  # At login it runs unseen (a program of the GUI subsystem, no --console);
  # the Start menu's entry opens its console.
  "$triple-objdump" -p "$dir/bin/orvin-autoprofile.exe" | matches -q '(Windows GUI)' ||
    fail "$triple: orvin-autoprofile.exe is not a program of the GUI subsystem"
  if strings -el "$startup" | matches -qF -- '--console'; then
    fail "$triple: the login shortcut opens a console"
  fi
  strings -el "$menu/orvin automatic profiles.lnk" | matches -qxF -- '--console' ||
    fail "$triple: the Start menu's service entry has no --console"
  # The web configurator: the page installed, its Start-menu entry starting
  # the server, which serves the installed page from its default folder
  # over loopback with both isolation headers and refuses every way out
  # (a plain HTTP client on this side; no browser opens under wine).
  [ -f "$dir/share/orvin/web/index.html" ] || fail "$triple: the web page is not installed"
  strings -el "$menu/orvin web configurator.lnk" | matches -qiF "$windows_dir\\bin\\orvin-web.exe" ||
    fail "$triple: the web configurator's entry does not start orvin-web.exe"
  local web_check
  web_check=$(timeout 300 python3 "$SRC/tests/win/web_server_check.py" --default-root \
    "$dir/share/orvin/web" wine "$dir/bin/orvin-web.exe" 2>&1) ||
    fail "$triple: the installed orvin-web.exe: $web_check"
  printf '%s\n' "$web_check"
  refuse_while_running "$triple" "$setup" "$dir" "$windows_dir"
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$dir/bin/orvin-autoprofile.exe" --version </dev/null 2>&1 |
    tr -d '\r') || fail "$triple: installed orvin-autoprofile --version failed: $text"
  grep -q "^orvin-autoprofile " <<<"$text" || fail "$triple: installed orvin-autoprofile --version: $text"
  local rc=0
  timeout 120 wine "$older" /S </dev/null || rc=$?
  [ "$rc" -eq 4 ] || fail "$triple: the older build over this one: exit code $rc, not 4"
  [ "$(reg_value "$key" DisplayVersion "$view")" = "$version" ] ||
    fail "$triple: the declined downgrade changed the installed version"

  local ctl="$dir/bin/orvinctl.exe"
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate status </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: installed orvinctl --simulate status failed: $text"
  printf '%s\n' "$text"
  grep -q 'open to the application' <<<"$text" || fail "$triple: installed orvinctl --simulate status: $text"
  rc=0
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" status </dev/null 2>&1 | tr -d '\r') || rc=$?
  if ! { [ "$rc" -eq 3 ] && grep -qF "'orvinctl doctor' shows why" <<<"$text"; }; then
    fail "$triple: installed orvinctl status without a mouse: exit $rc: $text"
  fi
  # doctor: wine's HID interfaces are listed, none is the mouse's.
  rc=0
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" doctor </dev/null 2>&1 | tr -d '\r') || rc=$?
  printf '%s\n' "$text"
  if ! { [ "$rc" -eq 1 ] &&
    grep -qE '^fail +system: [1-9][0-9]* HID interfaces? present, 0 of vendor 0x3F1C' <<<"$text" &&
    grep -qE '^fail +search: no node of the mouse \(reason 3\)' <<<"$text" &&
    grep -qF "ok       library: $windows_dir\\bin\\orvin_dll.dll version 50" <<<"$text"; }; then
    fail "$triple: installed orvinctl doctor: exit $rc: $text"
  fi
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --simulate doctor </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: installed orvinctl --simulate doctor failed: $text"
  grep -q '^verdict: all is well' <<<"$text" || fail "$triple: --simulate doctor: $text"

  # --help names Windows places: the installed documentation, no manual
  # page or Linux folder.
  text=$(timeout 60 "$SRC/cmake/wine-run.sh" "$ctl" --help </dev/null 2>&1 | tr -d '\r') ||
    fail "$triple: installed orvinctl --help failed: $text"
  if ! grep -qF "The documentation: $windows_dir\\share\\doc\\orvin\\index.html" <<<"$text" ||
    grep -qE '/usr/|man orvinctl' <<<"$text"; then
    fail "$triple: installed orvinctl --help: $text"
  fi
  if [ ! -f "$dir/share/doc/orvin/index.html" ] || [ ! -f "$dir/share/doc/orvin/windows.html" ]; then
    fail "$triple: the documentation is not installed as HTML"
  fi

  run_link_hosts "$triple" "$out/link-hosts" "$dir" "$windows_dir\\bin"
  run_unicode_table "$triple" "$ctl" "$out/unicode"

  if [ "$triple" = i686-w64-mingw32 ] && [ -n "${OTHER_SETUP:-}" ]; then
    # Both architectures installed at once: two entries, each named.
    timeout 120 wine "$OTHER_SETUP" /S </dev/null || fail "the 64-bit installer beside the 32-bit one"
    local other='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orvin-win64'
    if [ "$(reg_value "$other" DisplayName /reg:64)" != "orvin $version (64-bit)" ] ||
      [ -z "$(reg_value "$other" EstimatedSize /reg:64)" ]; then
      fail "the 64-bit entry beside the 32-bit one: $(reg_value "$other" DisplayName /reg:64)"
    fi
    timeout 60 wine "$WINEPREFIX/drive_c/Program Files/orvin/uninstall.exe" /S </dev/null ||
      fail "uninstalling the 64-bit install beside the 32-bit one failed"
    wait_gone "$WINEPREFIX/drive_c/Program Files/orvin"
    [ "$(reg_value "$key" DisplayName "$view")" = "orvin $version ($bits)" ] ||
      fail "removing the 64-bit install touched the 32-bit one"
  fi

  # The uninstaller runs a copy of itself from the temporary folder and
  # returns at once: wait for the copy to finish, and for the console it
  # leaves to remove the copy's folder.
  timeout 60 wine "$dir/uninstall.exe" /S /REMOVESTATE </dev/null || fail "$triple: silent uninstall failed"
  wait_gone "$dir"
  local temp
  for _ in $(seq 60); do
    temp=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -name '~nsu*.tmp')
    [ -n "$temp" ] || break
    sleep 0.5
  done
  [ -z "$temp" ] || fail "$triple: the uninstall left its temporary copy: $temp"
  [ ! -e "$state" ] || fail "$triple: the uninstall (/REMOVESTATE) left $state"
  [ ! -e "$menu" ] || fail "$triple: the uninstall left the Start-menu folder"
  [ ! -e "$startup" ] || fail "$triple: the uninstall left the service's start at login"
  [ "$(reg_value 'HKCU\Environment' Path '')" = 'C:\keep' ] ||
    fail "$triple: after the uninstall the user's PATH is '$(reg_value 'HKCU\Environment' Path '')'"
  if wine reg query "$key" "$view" </dev/null >/dev/null 2>&1; then
    fail "$triple: the uninstall left the registry key $key"
  fi
  say "$triple: installer: refuses$([ "$arch" = win64 ] && printf ' 32-bit Windows (exit 3) and') a downgrade (exit 4), upgrades an older build under the entry name of 0.50 (its extra file and entry gone, the simulated state kept), entry 'orvin $version ($bits)' with size and links, PATH option, Start-menu prompt and service, service at login (option), web configurator served over loopback (${web_check#web server check: }), uninstall and setup refused while it runs (exit 6); installed orvinctl (--simulate status, doctor), CMake consumers of the installed package (clang for the MSVC target with lld-link$([ "$view" = /reg:32 ] && printf ' /safeseh'), Debug; MinGW, Release), 4 scripts of file names$([ -n "${OTHER_SETUP:-}" ] && [ "$arch" = win32 ] && printf ', beside the 64-bit install'); silent uninstall leaving nothing ($((SECONDS - started)) s)"
}

wait_gone() {
  for _ in $(seq 100); do
    [ -e "$1" ] || return 0
    sleep 0.3
  done
  fail "the uninstall left $(cd "$1" && find . | paste -sd ' ')"
}

# The release build and installer of one target (.ci/windows-release.sh),
# its sizes and version resources, then the installer under wine.
release_and_install() {
  local triple=$1 build=$2 started=$SECONDS
  log "$triple: release files and installer ($build/out)"
  JOBS=$JOBS bash "$SRC/.ci/windows-release.sh" package "$triple" "$build" "$build/out" ||
    fail "$triple: packaging or the installer failed"
  local version binary sizes=""
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  for binary in "$build/out/stage/bin/"*; do
    check_version_resource "$binary" "$version"
    sizes+=" $(basename "$binary") $(($(stat -c %s "$binary") / 1024)) KB,"
  done
  # The size goals of docs/windows.md, on 64-bit (32-bit code is larger).
  if [ "$triple" = x86_64-w64-mingw32 ]; then
    [ "$(stat -c %s "$build/out/stage/bin/orvin_dll_sim.dll")" -le $((600 * 1024)) ] ||
      fail "$triple: the shipped orvin_dll_sim.dll is larger than 600 KB"
    [ "$(stat -c %s "$build/out/stage/bin/orvinctl.exe")" -le $((1536 * 1024)) ] ||
      fail "$triple: the shipped orvinctl.exe is larger than 1.5 MB"
  fi
  log "$triple: size of each shipped object (text, data, bss; before linking)"
  local target
  for target in $(tr ';' ' ' <"$build/shipped-targets.txt"); do
    find "$build" -path "*/CMakeFiles/$target.dir/*.obj" -exec "$triple-size" {} + |
      sed "1!{/^ *text/d}; s|$build/||"
  done
  local ctl="$build/out/stage/bin/orvinctl.exe"
  # The application's icon on orvinctl.exe (which Add/Remove Programs
  # shows) and the same on the installer (not NSIS's own).
  local setup_exe icons
  setup_exe=$(ls "$build/out/"orvin-*-setup.exe)
  icons=$(wrestool -x --type=14 "$ctl" | icotool -l - 2>/dev/null) || true
  matches -q -- '--width=48' <<<"$icons" || fail "$triple: orvinctl.exe has no icon: $icons"
  [ "$(wrestool -x --type=14 "$setup_exe" | icotool -l - 2>/dev/null)" = "$icons" ] ||
    fail "$triple: the installer's icon is not the application's"
  check_imports "$triple-objdump" "$ctl"
  # The web configurator's server: sockets and the shell (to open the
  # browser), nothing else.
  check_imports "$triple-objdump" "$build/out/stage/bin/orvin-web.exe" ws2_32.dll shell32.dll
  # orvinctl.exe loads the DLL at run time: it neither imports it nor
  # carries a copy (it exports nothing).
  if "$triple-objdump" -p "$ctl" | matches -qi 'DLL Name: orvin_dll'; then
    fail "$triple: orvinctl.exe imports orvin_dll instead of loading it"
  fi
  if "$triple-objdump" -p "$ctl" | matches -q '^\[Ordinal/Name Pointer\] Table'; then
    fail "$triple: orvinctl.exe exports names (a copy of the library?)"
  fi
  log "$triple: orvinctl.exe"
  run_orvinctl "$triple" "$build"
  local setup
  setup=$(ls "$build/out/"orvin-*-setup.exe)
  say "$triple: release:${sizes} setup $(($(stat -c %s "$setup") / 1024)) KB, each with version $version; orvinctl.exe runs, --simulate keeps its mouse in a state file, a called-up refusal fails the next command, sim reset starts over ($((SECONDS - started)) s)"
  bash "$SRC/.ci/windows-release.sh" older "$triple" "$build" "$build/out" 0.1 ||
    fail "$triple: the older installer failed"
  log "$triple: installer under wine"
  test_installer "$triple" "$build/out"
  [ "$triple" != x86_64-w64-mingw32 ] || OTHER_SETUP=$setup
}

main() {
  if [ "${1:-}" = install ]; then
    tools_present >/dev/null 2>&1 || install_tools
    return
  fi
  quiet_output
  trap print_log_on_failure EXIT
  tools_present >/dev/null 2>&1 || install_tools
  local started=$SECONDS
  start_wine
  if [ "${1:-}" = release ]; then
    bash "$SRC/.ci/windows-release.sh" configure x86_64-w64-mingw32 "$ROOT/build-win64" ||
      fail "x86_64-w64-mingw32: configure failed"
    bash "$SRC/.ci/windows-release.sh" configure i686-w64-mingw32 "$ROOT/build-win32" ||
      fail "i686-w64-mingw32: configure failed"
  else
    build_and_test x86_64-w64-mingw32 "$ROOT/build-win64"
    build_and_test i686-w64-mingw32 "$ROOT/build-win32"
  fi
  wine_ready
  # The web configurator's page, once for both installers (its WebAssembly
  # is the same for every system).
  local web_started=$SECONDS
  log "the web configurator's page (web/build.sh)"
  ORVIN_JOBS=$JOBS bash "$SRC/web/build.sh" "$ROOT/build-win-web" || fail "the web page did not build"
  export ORVIN_WEB_SITE=$ROOT/build-win-web/site
  say "built the web configurator's page for the installers ($((SECONDS - web_started)) s)"
  release_and_install x86_64-w64-mingw32 "$ROOT/build-win64"
  release_and_install i686-w64-mingw32 "$ROOT/build-win32"
  say "windows stage passed in $((SECONDS - started)) s"
}

main "$@"

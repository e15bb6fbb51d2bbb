#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release build of one Windows target and its installer: the shipped
# files (orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe) built optimised,
# their debug information split into an archive of its own and the
# binaries stripped, then the NSIS setup from what `cmake --install` puts
# into a staging folder.
#
#   .ci/windows-release.sh TRIPLE BUILD OUT   configure, build and package
#   .ci/windows-release.sh configure TRIPLE BUILD [CMAKE ARGS]
#   .ci/windows-release.sh package TRIPLE BUILD OUT
#   .ci/windows-release.sh older TRIPLE BUILD OUT OLDVERSION
#     (after package: the same installer with a lower version and one more
#     file, OUT/older/orvin-OLDVERSION-ARCH-setup.exe, for the upgrade test)
#
# TRIPLE: x86_64-w64-mingw32 or i686-w64-mingw32; BUILD: the build
# directory; OUT: where the results go (ORVIN_WEB_SITE: the web page as
# web/build.sh built it, shipped in share\orvin\web for orvin-web.exe;
# unset, package builds it in BUILD/web with emscripten):
#   OUT/stage/                       the installed tree, stripped
#   OUT/orvin-VERSION-ARCH-setup.exe the installer
#   OUT/orvin-VERSION-ARCH-debug.tar.xz  the split debug information
#     (NAME.debug for each binary; each stripped binary names its file
#     through .gnu_debuglink, so gdb finds it placed beside the binary)
#
# The shipped targets are compiled with -O2, line tables and NDEBUG, each
# function in a section of its own so the link drops what nothing calls
# (ORVIN_WIN_SHIPPED_FLAGS, ORVIN_WIN_SHIPPED_LINK_FLAGS); orvinctl and the
# forms and loader it links with -Oz instead (ORVIN_WIN_SHIPPED_TOOL_FLAGS:
# a command-line tool, whose size is most of the download); everything else in the tree, the test suite
# when it is built (configure without -DORVIN_BUILD_TESTS=OFF, as
# .ci/windows.sh does), without optimisation or debug information, and
# linked against the very objects that ship. JOBS sets the build
# parallelism.
set -euo pipefail

SRC=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

configure() {
  local triple=$1 build=$2
  shift 2
  cmake -S "$SRC" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 \
    "-DORVIN_WIN_SHIPPED_FLAGS=-O2;-g1;-DNDEBUG;-ffunction-sections;-fdata-sections" \
    -DORVIN_WIN_SHIPPED_TOOL_FLAGS=-Oz -DORVIN_WIN_SHIPPED_LINK_FLAGS=-Wl,--gc-sections \
    -DORVIN_BUILD_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchain-$triple.cmake" "$@"
}

package() {
  local triple=$1 build out arch
  build=$(cd "$2" && pwd)
  out=$(mkdir -p "$3" && cd "$3" && pwd)
  case $triple in
    x86_64-w64-mingw32) arch=win64 ;;
    i686-w64-mingw32) arch=win32 ;;
    *) echo "windows-release: unknown target $triple" >&2; exit 2 ;;
  esac
  cmake --build "$build" --target orvin_shipped -j"$JOBS"
  local version stage=$out/stage
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  rm -rf "$stage" "$out/debug"
  mkdir -p "$out/debug"
  cmake --install "$build" --prefix "$stage"
  # The web configurator: the page's static files, which orvin-web.exe
  # serves (the same for both targets).
  local site=${ORVIN_WEB_SITE:-}
  if [ -z "$site" ]; then
    ORVIN_JOBS=$JOBS bash "$SRC/web/build.sh" "$build/web"
    site=$build/web/site
  fi
  [ -f "$site/index.html" ] || { echo "windows-release: no web page in $site" >&2; exit 1; }
  mkdir -p "$stage/share/orvin/web"
  cp -r "$site/." "$stage/share/orvin/web/"
  local binary name
  for binary in "$stage"/bin/*.exe "$stage"/bin/*.dll; do
    name=$(basename "$binary")
    "$triple-objcopy" --only-keep-debug "$binary" "$out/debug/$name.debug"
    "$triple-strip" --strip-all "$binary"
    (cd "$out/debug" && "$triple-objcopy" --add-gnu-debuglink="$name.debug" "$binary")
  done
  tar -C "$out/debug" -cJf "$out/orvin-$version-$arch-debug.tar.xz" .

  installer "$build" "$arch" "$version" "$stage" "$out/orvin-$version-$arch-setup.exe"
}

# The NSIS setup of a staged tree: installer BUILD ARCH VERSION STAGE EXE.
installer() {
  local build=$1 arch=$2 version=$3 stage=$4 exe=$5
  # What the uninstaller removes: every installed file, then every folder,
  # deepest first.
  local files=${exe%.exe}-files.nsh f d
  {
    (cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while IFS= read -r f; do
      # shellcheck disable=SC2016 # $INSTDIR is NSIS's, not the shell's
      printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
    done
    (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r d; do
      # shellcheck disable=SC2016
      printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
    done
  } >"$files"
  # The application's icon on the installer and the uninstaller, where the
  # build made it (icotool).
  local icon=()
  [ ! -f "$build/orvin.ico" ] || icon=(-DICON="$build/orvin.ico")
  makensis -V2 -DVERSION="$version" -DARCH="$arch" -DSTAGE="$stage" -DFILES="$files" \
    "${icon[@]}" -DOUTFILE="$exe" "$SRC/packaging/windows/orvin.nsi"
}

# An older release as far as an installer can tell, for the upgrade test:
# the staged tree of `package` with one more file in a folder of its own,
# under version OLD: older TRIPLE BUILD OUT OLD (OUT as given to package).
older() {
  local triple=$1 build out arch old=$4
  build=$(cd "$2" && pwd)
  out=$(cd "$3" && pwd)
  case $triple in
    x86_64-w64-mingw32) arch=win64 ;;
    *) arch=win32 ;;
  esac
  rm -rf "$out/older"
  mkdir -p "$out/older"
  cp -r "$out/stage" "$out/older/stage"
  mkdir -p "$out/older/stage/share/orvin-old"
  printf 'a file only the older release installs\n' >"$out/older/stage/share/orvin-old/retired.txt"
  installer "$build" "$arch" "$old" "$out/older/stage" "$out/older/orvin-$old-$arch-setup.exe"
}

case ${1:-} in
  configure)
    shift
    configure "$@"
    ;;
  package)
    shift
    package "$@"
    ;;
  older)
    shift
    older "$@"
    ;;
  *)
    [ "$#" -eq 3 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2; exit 2; }
    configure "$1" "$2" -DORVIN_BUILD_TESTS=OFF
    package "$@"
    ;;
esac

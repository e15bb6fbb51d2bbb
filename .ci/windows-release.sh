#!/usr/bin/env bash
# The release build of one Windows target and its installer: the shipped
# files (orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe) built optimised,
# their debug information split into an archive of its own and the
# binaries stripped, then the NSIS setup from what `cmake --install` puts
# into a staging folder.
#
#   .ci/windows-release.sh TRIPLE BUILD OUT
#
# TRIPLE: x86_64-w64-mingw32 or i686-w64-mingw32; BUILD: the build
# directory; OUT: where the results go:
#   OUT/stage/                       the installed tree, stripped
#   OUT/orvin-VERSION-ARCH-setup.exe the installer
#   OUT/orvin-VERSION-ARCH-debug.tar.xz  the split debug information
#     (NAME.debug for each binary; each stripped binary names its file
#     through .gnu_debuglink, so gdb finds it placed beside the binary)
# JOBS sets the build parallelism.
set -euo pipefail

TRIPLE=$1 BUILD=$2
OUT=$(mkdir -p "$3" && cd "$3" && pwd)
SRC=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
case $TRIPLE in
  x86_64-w64-mingw32) ARCH=win64 ;;
  i686-w64-mingw32) ARCH=win32 ;;
  *) echo "windows-release: unknown target $TRIPLE" >&2; exit 2 ;;
esac

# -O2 with line tables only: enough for a backtrace with file and line,
# and the links stay fast.
flags="-O2 -g1 -DNDEBUG"
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/toolchain-$TRIPLE.cmake"
cmake --build "$BUILD" --target orvin_shipped -j"$JOBS"
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")

STAGE=$OUT/stage
rm -rf "$STAGE" "$OUT/debug"
mkdir -p "$OUT/debug"
cmake --install "$BUILD" --prefix "$STAGE"
for binary in "$STAGE"/bin/*.exe "$STAGE"/bin/*.dll; do
  name=$(basename "$binary")
  "$TRIPLE-objcopy" --only-keep-debug "$binary" "$OUT/debug/$name.debug"
  "$TRIPLE-strip" --strip-all "$binary"
  (cd "$OUT/debug" && "$TRIPLE-objcopy" --add-gnu-debuglink="$name.debug" "$binary")
done
tar -C "$OUT/debug" -cJf "$OUT/orvin-$VERSION-$ARCH-debug.tar.xz" .

# What the uninstaller removes: every installed file, then every folder,
# deepest first.
FILES=$OUT/files.nsh
{
  (cd "$STAGE" && find . -type f | sed 's|^\./||' | sort) | while IFS= read -r f; do
    # shellcheck disable=SC2016 # $INSTDIR is NSIS's, not the shell's
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  (cd "$STAGE" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r d; do
    # shellcheck disable=SC2016
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
} >"$FILES"
makensis -V2 -DVERSION="$VERSION" -DARCH="$ARCH" -DSTAGE="$STAGE" -DFILES="$FILES" \
  -DOUTFILE="$OUT/orvin-$VERSION-$ARCH-setup.exe" "$SRC/packaging/windows/orvin.nsi"

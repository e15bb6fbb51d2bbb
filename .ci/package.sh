#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the installed layout and the Debian packages.
#   1. The shipped build, with the Debian build flags (hardening: fortify,
#      stack protector, relro, bindnow; packaging/buildflags.sh): build/
#      when ./scripts/test.sh made it with those flags (.ci/run does), or
#      else build-deb/, made here with only what is shipped.
#   2. cmake --install into a temporary prefix; a host built with pkg-config
#      and one built with find_package, both run.
#   3. The library's exports match its symbols file (dpkg-gensymbols).
#   4. CPack builds the six packages; lintian reports nothing but
#      initial-upload-closes-no-bugs (printed).
#   5. Each package alone, as on a system with nothing installed: its
#      dependencies resolved by apt from an empty package database, it and
#      they unpacked into an empty root, and what it ships run in that root
#      (chroot). Only orvin-config may bring Qt.
#   6. The packages are installed with apt-get; the two hosts are built from
#      the installed files and run, with orvinctl --simulate status,
#      orvinctl doctor and the Python module.
#   7. The packages are purged; no file that dpkg -L listed is left.
# Prints a few lines on success and the whole log on failure.
set -euo pipefail
# grep -q on a pipe that reads all of it first: grep -q stops at the first
# match, and the program still writing into the pipe then fails with
# SIGPIPE, which pipefail makes the pipeline's status.
matches() { grep "$@" <<<"$(cat)"; }
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
start=$SECONDS
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
packages=(liborvin-dll0 liborvin-dll-sim0 liborvin-dll-dev orvinctl orvin-config python3-orvin)
apt_get=(apt-get -o DPkg::Lock::Timeout=900)
[[ -n $sudo ]] && apt_get=("$sudo" "${apt_get[@]}")

work=$(mktemp -d)
log=$work/log
summary=()
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
fail() {
  echo "package stage failed: $*"
  cat "$log"
  exit 1
}
note() { summary+=("$*"); echo "== $*" >>"$log"; }
run() { "$@" >>"$log" 2>&1; }

run "${apt_get[@]}" install -y -qq --no-install-recommends \
  lintian dpkg-dev cmake pkg-config gcc libc6-dev libhidapi-hidraw0 python3 ||
  fail "installing lintian and dpkg-dev"
# Leftovers of an earlier run would hide what this one installs.
# All in one call: the packages depend on each other.
earlier=()
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q installed; then
    earlier+=("$p")
  fi
done
if ((${#earlier[@]})); then
  run $sudo dpkg --purge "${earlier[@]}" || fail "purging an earlier ${earlier[*]}"
fi

# 1. The shipped build.
# shellcheck source=packaging/buildflags.sh
source packaging/buildflags.sh
build=build
if [[ ! -f build/CMakeCache.txt ]] ||
  [[ $(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' build/CMakeCache.txt) != "$CXXFLAGS" ]]; then
  build="build-deb"
  [[ -f $build/CMakeCache.txt ]] &&
    [[ $(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' $build/CMakeCache.txt) != "$CXXFLAGS" ]] &&
    rm -rf "$build"
  run cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_BENCH=OFF ||
    fail "configuring $build/"
fi
run cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr || fail "configuring $build/ for /usr"
build_start=$SECONDS
run cmake --build "$build" -j"$(nproc)" --target orvin_shipped ||
  fail "building what is shipped in $build/"
note "shipped build: $build/ with dpkg-buildflags (hardening=+all), $((SECONDS - build_start)) s"

# Builds and runs the two hosts; $1 names where the files come from, the
# rest are extra arguments for pkg-config's and CMake's search.
build_hosts() {
  local where=$1 dir=$work/hosts-$1 pc_path=${2:-} prefix_path=${3:-}
  mkdir -p "$dir"
  local flags
  flags=$(PKG_CONFIG_PATH=$pc_path pkg-config --cflags --libs orvin_dll) || fail "$where: pkg-config orvin_dll"
  local rpath=()
  [[ -n $pc_path ]] && rpath=("-Wl,-rpath,$(PKG_CONFIG_PATH=$pc_path pkg-config --variable=libdir orvin_dll)")
  # shellcheck disable=SC2086
  run cc -Wall -Werror packaging/hosts/pkgconfig_host.c $flags "${rpath[@]}" -o "$dir/pkgconfig_host" ||
    fail "$where: building the pkg-config host"
  readelf -d "$dir/pkgconfig_host" | matches -q 'NEEDED.*\[liborvin_dll\.so\.0\]' ||
    fail "$where: the host does not record the soname liborvin_dll.so.0"
  run "$dir/pkgconfig_host" || fail "$where: running the pkg-config host"
  run cmake -S packaging/hosts/cmake_host -B "$dir/cmake" ${prefix_path:+-DCMAKE_PREFIX_PATH=$prefix_path} ||
    fail "$where: configuring the find_package host"
  run cmake --build "$dir/cmake" || fail "$where: building the find_package host"
  run "$dir/cmake/cmake_host" || fail "$where: running the find_package host"
}

# 2. A temporary prefix.
prefix=$work/prefix
run cmake --install "$build" --prefix "$prefix" --strip || fail "cmake --install into a temporary prefix"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
build_hosts prefix "$prefix/$libdir/pkgconfig" "$prefix"
note "temporary prefix: pkg-config and find_package hosts built and run"

# 3. The symbols file: every export with the version that brought it;
#    an export added or removed without it fails here, with the difference.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for library in liborvin_dll:liborvin-dll0 liborvin_dll_sim:liborvin-dll-sim0; do
  symbols=packaging/${library#*:}.symbols
  run scripts/check_symbols.sh "$build/${library%%:*}.so.0" "$symbols" "$version-1" ||
    fail "the exports of ${library%%:*} differ from $symbols (dpkg-gensymbols, above)"
  note "symbols: $(grep -c '^ ' "$symbols") exports match $symbols (dpkg-gensymbols -c4)"
done

# 4. The packages.
debs=$work/debs
run cpack --config "$build/CPackConfig.cmake" -B "$debs" || fail "cpack"
mapfile -t files < <(ls "$debs"/*.deb)
((${#files[@]} == ${#packages[@]})) || fail "expected ${#packages[@]} packages, got ${#files[@]}"
lintian --tag-display-limit 0 "${files[@]}" >"$work/lintian" 2>&1 || true
cat "$work/lintian" >>"$log"
unexpected=$(grep -E '^[EW]: ' "$work/lintian" | grep -v ': initial-upload-closes-no-bugs ' || true)
[[ -z $unexpected ]] || fail "lintian reports more than initial-upload-closes-no-bugs: $unexpected"
# Each package's relations go to the log; the summary names the packages.
built=()
declare -A deb_of
for f in "${files[@]}"; do
  name=$(dpkg-deb -f "$f" Package)
  deb_of[$name]=$f
  built+=("$name $(du -k "$f" | cut -f1) kB")
  echo "package $name: Depends: $(dpkg-deb -f "$f" Depends)$(
    r=$(dpkg-deb -f "$f" Recommends); [[ -n $r ]] && echo "; Recommends: $r")$(
    s=$(dpkg-deb -f "$f" Suggests); [[ -n $s ]] && echo "; Suggests: $s")" >>"$log"
done
note "packages: $(printf '%s\n' "${built[@]}" | paste -sd ',' | sed 's/,/, /g'); lintian: $(grep -cE '^[EW]: ' "$work/lintian" || true) tags, all initial-upload-closes-no-bugs"

# 5. Each package alone. apt resolves what the package needs as on a system
#    with nothing installed (an empty package database); those packages
#    come from apt's cache (downloaded when missing) and are unpacked with
#    it into an empty root, where the package's programs then run.
alone_start=$SECONDS
empty_status=$work/empty-status
: >"$empty_status"
# Prints "name version arch" of every package an install of the given .deb
# files brings onto an empty system ($1: "yes" to take Recommends).
closure() {
  local recommends=$1
  shift
  apt-get -s -qq -o Dir::State::status="$empty_status" -o APT::Install-Recommends="$recommends" \
    install "$@" 2>>"$log" | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) [^[]*\[\([^]]*\)\].*/\1 \2 \3/p'
}
# Makes an empty root with the given .deb files and what they need.
unpack_root() {
  local root=$1 recommends=$2
  shift 2
  rm -rf "$root"
  mkdir -p "$root/etc"
  closure "$recommends" "$@" >"$root.closure" || return 1
  [[ -s $root.closure ]] || return 1
  local names=() name version arch file
  while read -r name version arch; do
    file=/var/cache/apt/archives/${name}_${version//:/%3a}_${arch}.deb
    [[ -n ${deb_of[$name]:-} || -f $file ]] || names+=("$name=$version")
  done <"$root.closure"
  if ((${#names[@]})); then
    "${apt_get[@]}" install -qq -y --download-only --no-install-recommends \
      -o Dir::State::status="$empty_status" "${names[@]}" >>"$log" 2>&1 || return 1
  fi
  while read -r name version arch; do
    file=${deb_of[$name]:-/var/cache/apt/archives/${name}_${version//:/%3a}_${arch}.deb}
    [[ -f $file ]] || { echo "no $file" >>"$log"; return 1; }
    dpkg-deb -x "$file" "$root" || return 1
  done <"$root.closure"
  echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
  ldconfig -r "$root"
}
in_root() {
  local root=$1
  shift
  echo "[$(basename "$root")] $*" >>"$log"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/ LANG=C.UTF-8 "$@" >>"$log" 2>&1
}
no_qt() {
  ! grep -qE '^(libqt6|qt6-)' "$1.closure" || fail "$2 brings Qt: $(grep -E '^(libqt6|qt6-)' "$1.closure" | head -3 | cut -d' ' -f1 | tr '\n' ' ')"
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# The dynamic loader, which lists what a library needs (ldd is not there).
ld_so=$(readelf -l /bin/true | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
# The .deb files of ours that a package depends on (they are not in any
# archive apt knows).
ours_needed() {
  local depends name
  depends=$(dpkg-deb -f "${deb_of[$1]}" Depends)
  for name in "${!deb_of[@]}"; do
    [[ ", $depends" == *", $name "* || ", $depends," == *", $name,"* ]] && echo "${deb_of[$name]}"
  done
  return 0
}
alone=()
for p in "${packages[@]}"; do
  root=$work/root-$p
  mapfile -t needed < <(ours_needed "$p")
  unpack_root "$root" false "${deb_of[$p]}" "${needed[@]}" || fail "$p: resolving or unpacking its dependencies in an empty root"
  count=$(wc -l <"$root.closure")
  case $p in
    liborvin-dll0 | liborvin-dll-sim0)
      no_qt "$root" "$p"
      lib=liborvin_dll.so.0
      [[ $p == liborvin-dll-sim0 ]] && lib=liborvin_dll_sim.so.0
      in_root "$root" chroot "$root" "$ld_so" --list "/usr/lib/$multiarch/$lib" ||
        fail "$p: $lib does not find its libraries in an empty root"
      if [[ $p == liborvin-dll0 ]]; then
        [[ -f $root/usr/lib/udev/rules.d/70-orvin.rules ]] || fail "$p: no udev rule"
      fi
      ;;
    liborvin-dll-dev)
      no_qt "$root" "$p"
      for f in usr/include/orvin_dll.h usr/include/orvin_sim.h "usr/lib/$multiarch/pkgconfig/orvin_dll.pc" \
        "usr/lib/$multiarch/cmake/orvin_dll/orvin_dllConfig.cmake"; do
        [[ -f $root/$f ]] || fail "$p: no /$f"
      done
      for f in liborvin_dll.so liborvin_dll_sim.so; do
        [[ -e $root/usr/lib/$multiarch/$f ]] || fail "$p: /usr/lib/$multiarch/$f does not lead to the library"
      done
      ;;
    orvinctl)
      no_qt "$root" "$p"
      in_root "$root" chroot "$root" orvinctl --version || fail "$p: orvinctl --version in an empty root"
      # --simulate loads the simulated library, which orvinctl recommends.
      dpkg-deb -x "${deb_of[liborvin-dll-sim0]}" "$root" && ldconfig -r "$root"
      in_root "$root" chroot "$root" orvinctl --simulate status ||
        fail "$p: orvinctl --simulate status in an empty root with the recommended liborvin-dll-sim0"
      ;;
    orvin-config)
      grep -qE '^libqt6widgets6 ' "$root.closure" || fail "$p: Qt Widgets is not among its dependencies"
      in_root "$root" QT_QPA_PLATFORM=offscreen chroot "$root" orvin-config --help ||
        fail "$p: orvin-config --help in an empty root"
      ;;
    python3-orvin)
      no_qt "$root" "$p"
      in_root "$root" chroot "$root" python3 -c \
        'import ctypes, orvin; ctypes.CDLL("liborvin_dll.so.0"); print("orvin from", orvin.__file__)' ||
        fail "$p: python3 -c 'import orvin' in an empty root"
      ;;
  esac
  alone+=("$p ($count packages)")
  rm -rf "$root"
done
note "alone in an empty root, Qt only with orvin-config ($((SECONDS - alone_start)) s): ${alone[*]}"

# 6. Installed.
run "${apt_get[@]}" install -y -qq --no-install-recommends "${files[@]}" || fail "installing the packages"
: >"$work/listed"
for p in "${packages[@]}"; do dpkg -L "$p" >>"$work/listed"; done
if readelf -S /usr/bin/orvinctl | matches -q '\.debug_info'; then fail "/usr/bin/orvinctl is not stripped"; fi
build_hosts installed
# The tools load the library at run time: they define none of its names,
# do not link it and carry no run path.
for tool in /usr/bin/orvinctl /usr/bin/orvin-config; do
  [[ -x $tool ]] || { [[ $tool == */orvin-config ]] && continue; fail "$tool is not installed"; }
  defined=$(nm -D --defined-only "$tool" | awk '{print $NF}' | grep -xFf core/exports.txt || true)
  [[ -z $defined ]] || fail "$tool defines names of the library: $(echo "$defined" | paste -sd' ')"
  if nm --defined-only "$tool" 2>/dev/null | awk '{print $NF}' | matches -qxFf core/exports.txt; then
    fail "$tool carries a copy of the library"
  fi
  if readelf -d "$tool" | matches -qE 'NEEDED.*liborvin|RPATH|RUNPATH'; then
    fail "$tool links the library or carries a run path"
  fi
  note "$tool: defines no exported name, links no library of ours ($(stat -c %s "$tool") bytes)"
done
dpkg-query -W -f='${Depends}' orvinctl | matches -q 'liborvin-dll0 (>= ' ||
  fail "the orvinctl package does not depend on liborvin-dll0"
run orvinctl --simulate status || fail "orvinctl --simulate status"
rc=0
missing_out=$(ORVIN_DLL=/no/such orvinctl status 2>&1) || rc=$?
echo "$missing_out" >>"$log"
if ! { ((rc == 3)) && [[ $missing_out == *"/no/such"* ]]; }; then
  fail "orvinctl status with ORVIN_DLL=/no/such: exit $rc, not 3 with the file named"
fi
doctor_out=$work/doctor
orvinctl doctor >"$doctor_out" 2>&1 && fail "orvinctl doctor reports all well without a mouse"
cat "$doctor_out" >>"$log"
grep -q '^ok .*udev-rule: /usr/lib/udev/rules.d/70-orvin.rules matches the mouse' "$doctor_out" ||
  fail "orvinctl doctor does not find the installed udev rule"
grep -Eq '^(fail|skipped) +mouse: the library found no mouse' "$doctor_out" || fail "orvinctl doctor misses the absent mouse"
grep -q 'liborvin_dll.so.0 version 50' "$doctor_out" || fail "orvinctl doctor misses the installed library"
zcat /usr/share/man/man1/orvinctl.1.gz | matches -q '^\.TH ORVINCTL 1' || fail "the manual page of orvinctl is missing"
zcat /usr/share/man/man1/orvin-config.1.gz | matches -q '^\.TH ORVIN-CONFIG 1' ||
  fail "the manual page of orvin-config is missing"
(cd / && run /usr/bin/python3 -c 'import orvin') || fail "python3 -c 'import orvin'"
if command -v appstreamcli >/dev/null; then
  run appstreamcli validate --no-net /usr/share/metainfo/org.orvin.Config.metainfo.xml ||
    fail "the installed AppStream metainfo is not valid"
fi
note "installed: hosts from the system's files, orvinctl --simulate status, doctor, man pages, import orvin"

# 7. Removed.
run "${apt_get[@]}" purge -y -qq "${packages[@]}" || fail "purging the packages"
left=()
while read -r path; do
  # Directories shared with the system stay; ours go with everything else.
  if [[ -d $path && ! -L $path ]]; then
    [[ $path == *orvin* ]] && left+=("$path")
  elif [[ -e $path || -L $path ]]; then
    left+=("$path")
  fi
done <"$work/listed"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
note "removed: none of the $(wc -l <"$work/listed") listed paths left"

printf '%s\n' "${summary[@]}"
echo "package stage passed in $((SECONDS - start)) s"

#!/usr/bin/env bash
# CI stage: the installed layout and the Debian packages, from the build/
# directory that ./scripts/test.sh made.
#   1. cmake --install into a temporary prefix; a host built with pkg-config
#      and one built with find_package, both run.
#   2. CPack builds the three .deb packages; lintian must report no error.
#   3. The packages are installed with apt-get; the two hosts are built from
#      the installed files and run, with orvinctl --simulate status and
#      orvinctl doctor.
#   4. The packages are purged; no file that dpkg -L listed is left.
# Prints a few lines on success and the whole log on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
start=$SECONDS
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
packages=(liborvin-dll0 liborvin-dll-dev orvinctl)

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

run $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
  lintian dpkg-dev cmake pkg-config gcc libc6-dev libhidapi-hidraw0 ||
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

# The packages install under /usr; the library directory follows from it.
[[ -f build/CMakeCache.txt ]] || fail "no build/ directory: run ./scripts/test.sh first"
run cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr || fail "configuring build/ for /usr"
run cmake --build build -j"$(nproc)" --target orvin_shipped ||
  fail "building the library and orvinctl"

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
  readelf -d "$dir/pkgconfig_host" | grep -q 'NEEDED.*\[liborvin_dll\.so\.0\]' ||
    fail "$where: the host does not record the soname liborvin_dll.so.0"
  run "$dir/pkgconfig_host" || fail "$where: running the pkg-config host"
  run cmake -S packaging/hosts/cmake_host -B "$dir/cmake" ${prefix_path:+-DCMAKE_PREFIX_PATH=$prefix_path} ||
    fail "$where: configuring the find_package host"
  run cmake --build "$dir/cmake" || fail "$where: building the find_package host"
  run "$dir/cmake/cmake_host" || fail "$where: running the find_package host"
}

# 1. A temporary prefix.
prefix=$work/prefix
run cmake --install build --prefix "$prefix" --strip || fail "cmake --install into a temporary prefix"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/CMakeCache.txt)
build_hosts prefix "$prefix/$libdir/pkgconfig" "$prefix"
note "temporary prefix: pkg-config and find_package hosts built and run"

# 2. The packages.
debs=$work/debs
run cpack --config build/CPackConfig.cmake -B "$debs" || fail "cpack"
mapfile -t files < <(ls "$debs"/*.deb)
((${#files[@]} == 3)) || fail "expected 3 packages, got ${#files[@]}"
run lintian --fail-on error --tag-display-limit 0 "${files[@]}" || fail "lintian reports errors"
note "packages: $(basename -a "${files[@]}" | tr '\n' ' ')"
note "lintian: $(grep -c '^W:' "$log" || true) warnings, no errors"

# 3. Installed.
run $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${files[@]}" ||
  fail "installing the packages"
: >"$work/listed"
for p in "${packages[@]}"; do dpkg -L "$p" >>"$work/listed"; done
if readelf -S /usr/bin/orvinctl | grep -q '\.debug_info'; then fail "/usr/bin/orvinctl is not stripped"; fi
build_hosts installed
# The tools load the library at run time: they define none of its names,
# do not link it and carry no run path.
for tool in /usr/bin/orvinctl /usr/bin/orvin-config; do
  [[ -x $tool ]] || { [[ $tool == */orvin-config ]] && continue; fail "$tool is not installed"; }
  defined=$(nm -D --defined-only "$tool" | awk '{print $NF}' | grep -xFf core/exports.txt || true)
  [[ -z $defined ]] || fail "$tool defines names of the library: $(echo "$defined" | paste -sd' ')"
  if nm --defined-only "$tool" 2>/dev/null | awk '{print $NF}' | grep -qxFf core/exports.txt; then
    fail "$tool carries a copy of the library"
  fi
  if readelf -d "$tool" | grep -qE 'NEEDED.*liborvin|RPATH|RUNPATH'; then
    fail "$tool links the library or carries a run path"
  fi
  note "$tool: defines no exported name, links no library of ours ($(stat -c %s "$tool") bytes)"
done
dpkg-query -W -f='${Depends}' orvinctl | grep -q 'liborvin-dll0 (= ' ||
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
grep -q '^ok .*udev rule: /usr/lib/udev/rules.d/70-orvin.rules matches the mouse' "$doctor_out" ||
  fail "orvinctl doctor does not find the installed udev rule"
grep -q '^fail .*mouse: the library found no mouse' "$doctor_out" || fail "orvinctl doctor misses the absent mouse"
grep -q 'liborvin_dll.so.0 version 50' "$doctor_out" || fail "orvinctl doctor misses the installed library"
zcat /usr/share/man/man1/orvinctl.1.gz | grep -q '^\.TH ORVINCTL 1' || fail "the manual page is missing"
note "installed: hosts from the system's files, orvinctl --simulate status, doctor, man page"

# 4. Removed.
run $sudo apt-get -o DPkg::Lock::Timeout=900 purge -y -qq "${packages[@]}" || fail "purging the packages"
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

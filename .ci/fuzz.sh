#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: builds every fuzz target with clang and libFuzzer (address and
# undefined-behaviour sanitizers on) and runs each for 30 s, two at a time.
# Prints one line per target on success; the whole log of a target that
# failed, and of a build that failed. JOBS sets the compile jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
seconds=${ORVIN_FUZZ_SECONDS:-30}
build="build-ci-fuzz"
start=$SECONDS
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends \
    clang libclang-rt-14-dev >/dev/null
fi

read -ra targets <<<"$(sed -n 's/^set(ORVIN_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)"
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
# Optimised a little, with line tables only: the build is most of the
# stage's time, and a report still names file and line.
if ! { CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None \
         -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
         -DORVIN_FUZZ=ON -DORVIN_WERROR=ON -DORVIN_BUILD_TESTS=OFF -DORVIN_BUILD_TOOLS=OFF -DORVIN_BUILD_BENCH=OFF &&
       cmake --build "$build" -j"${JOBS:-2}" --target "${targets[@]/%/_fuzz}"; } >"$log/build" 2>&1; then
  cat "$log/build"
  exit 1
fi
echo "fuzz targets built in $((SECONDS - start)) s"

export ORVIN_FUZZ_BUILD=$build
# Two targets at a time; each writes its own log.
printf '%s\n' "${targets[@]}" |
  xargs -P2 -I{} sh -c "./scripts/fuzz.sh {} $seconds >'$log/{}' 2>&1 && echo ok >'$log/{}.ok'" || true
failed=0
found=()
for t in "${targets[@]}"; do
  if [[ -f $log/$t.ok ]]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log/$t")
    found+=("$t ${runs:-?}")
  else
    echo "fuzz $t FAILED:"
    cat "$log/$t"
    failed=1
  fi
done
# One line for the targets that found nothing, with the inputs each ran.
if ((${#found[@]})); then
  echo "fuzz: ${#found[@]} targets, ${seconds} s each, nothing found (runs: $(printf '%s\n' "${found[@]}" | paste -sd ',' | sed 's/,/, /g'))"
fi
echo "fuzz stage: $((SECONDS - start)) s"
exit $failed

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build needs (Debian packages, with sudo when not root)
# and builds into build/ what is shipped: the library, the simulated
# library and orvinctl with its manual page (target orvin_shipped). The
# tests and benchmarks are built by ./scripts/test.sh.
#   ./scripts/setup.sh [--no-install] [extra cmake arguments]
# --no-install names the packages of scripts/packages.txt that are missing
# and installs nothing (./scripts/test.sh passes it unless given --install).
# ORVIN_JOBS sets the build's parallel jobs (default: the cores, at most 8).
# CMake's configure output goes to build/configure.log; its warnings are
# shown, and when the configure fails its error lines with a hint.
set -euo pipefail
cd "$(dirname "$0")/.."

install=1
if [[ ${1:-} == --no-install ]]; then
  install=0
  shift
fi

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/packages.txt

if ((${#missing[@]})); then
  if ((install)); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Not installed (scripts/packages.txt): ${missing[*]}" >&2
    echo "  (./scripts/setup.sh or ./scripts/test.sh --install installs them; going on without)" >&2
  fi
fi

jobs=${ORVIN_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
# Warnings are errors here as in CI, so that ./scripts/test.sh builds on
# what this built instead of building everything again with other flags.
mkdir -p build
log=build/configure.log
if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIN_WERROR=ON "$@" >"$log" 2>&1; then
  # CMake's own words: from its first error on (at most 60 lines), or the
  # end of its output when it printed no "CMake Error".
  first=$(grep -n -m1 '^CMake Error' "$log" | cut -d: -f1 || true)
  if [[ -n $first ]]; then
    tail -n +"$first" "$log" | head -n 60
  else
    tail -n 30 "$log"
  fi
  {
    echo
    echo "setup: configuring build/ failed (CMake's output above; all of it in $log)."
    if ((${#missing[@]})); then
      echo "  Packages of scripts/packages.txt are missing: ${missing[*]}"
      echo "  ./scripts/setup.sh installs them (./scripts/test.sh --install does too)."
    fi
    echo "  A cache left by other options or another compiler: remove build/ and run again."
  } >&2
  exit 1
fi
# CMake's warnings, which the log would otherwise hide.
awk '/^CMake (Deprecation )?Warning/ { p = 1 } p && /^-- / { p = 0 } p' "$log" >&2
cmake --build build -j"$jobs" --target orvin_shipped

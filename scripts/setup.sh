#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build needs (Debian packages, with sudo when not root)
# and builds into build/ what is shipped: the library, the simulated
# library and orvinctl with its manual page (target orvin_shipped). The
# tests and benchmarks are built by ./scripts/test.sh.
#   ./scripts/setup.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/packages.txt

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
((jobs > 8)) && jobs=8
# Warnings are errors here as in CI, so that ./scripts/test.sh builds on
# what this built instead of building everything again with other flags.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIN_WERROR=ON "$@" >/dev/null
cmake --build build -j"$jobs" --target orvin_shipped

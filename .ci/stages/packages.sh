#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: installs the Debian packages of scripts/packages.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
mapfile -t packages < <(grep -Ev '^[[:space:]]*(#|$)' scripts/packages.txt)
.ci/quiet '' "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
.ci/quiet '' "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
  "${packages[@]}"
echo "packages of scripts/packages.txt installed"

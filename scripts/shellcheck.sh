#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs shellcheck over every shell script of the repository: the .sh files and
# the CI driver .ci/run. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t scripts < <(git ls-files '*.sh' .ci/run .ci/quiet)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"

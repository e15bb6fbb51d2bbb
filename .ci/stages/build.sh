#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the README's test command, build/ (everything, the end-to-end
# suite's programs included) and the suite. Installed under /usr, as the
# Debian packages are, so that the package stage does not configure build/
# again. build/ is built with the Debian build flags (hardening), so the
# package stage packages what the suite tested; a build/ left with other
# flags is made again.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=packaging/buildflags.sh
source packaging/buildflags.sh
if [[ -f build/CMakeCache.txt ]] &&
  [[ $(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' build/CMakeCache.txt) != "$CXXFLAGS" ]]; then
  rm -rf build
fi
.ci/quiet "tests passed|tests failed|Total Test time" \
  ./scripts/test.sh -DCMAKE_INSTALL_PREFIX=/usr -DORVIN_BUILD_WEB_TOOLS=ON

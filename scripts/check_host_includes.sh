#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hosts of the library (tools/, app/, forms/, hosts/) use only the public
# headers, the loader and the forms: no header of the library's insides or
# of the simulated mouse, and no CMake link to the static core.
#   check_host_includes.sh SOURCE_DIR
set -euo pipefail
src=${1:-$(dirname "$0")/..}
cd "$src"
internal='core|device|platform|api|settings|image|profile|buttons|firmware|notify|sim'
status=0
if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($internal)/" tools app forms hosts; then
  echo "the lines above include a header of the library's insides" >&2
  status=1
fi
if grep -nE '\b(orvin_core|orvin_sim|orvin_objs)\b' tools/CMakeLists.txt app/CMakeLists.txt \
  forms/CMakeLists.txt hosts/CMakeLists.txt; then
  echo "the lines above link a host to the library's insides" >&2
  status=1
fi
exit "$status"

#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh "$@"
jobs=$(nproc)
((jobs > 8)) && jobs=8
ctest --test-dir build --output-on-failure -j"$jobs"

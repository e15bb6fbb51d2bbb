#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the ABI of build/'s libraries against abi/. The exported names
# and the API reference (Doxygen, warnings as errors) are checked in the
# build stage: the suite's exports_match_list test and build/'s
# orvin_apidoc target (scripts/apidoc.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/abi.sh --check build
echo "exported names: the suite's exports_match_list; API reference: $(find build/apidoc/html -name '*.html' | wc -l) pages, built in build/"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the layout of the sources and the scripts: formatting, the
# shell scripts' checks, and that every include points down.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/format.sh --check
./scripts/shellcheck.sh
python3 scripts/check_layers.py

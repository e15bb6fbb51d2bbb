#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI stage: the layout of the sources and the scripts: formatting, the
# shell scripts' checks, that every include points down, that the
# generated export lists are up to date, and that every
# program the CI scripts run comes from scripts/packages.txt or the base
# system.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/format.sh --check
./scripts/shellcheck.sh
python3 scripts/check_layers.py
python3 scripts/exports.py --check
python3 scripts/check_commands.py
./scripts/check_unity.sh

#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over our sources, as built in BUILD_DIR
# (default build: it needs its compile_commands.json); fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
run-clang-tidy -p "$BUILD_DIR" -j "${TIDY_JOBS:-2}" -quiet "$PWD/src/"

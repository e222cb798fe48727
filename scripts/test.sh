#!/usr/bin/env bash
# Builds the project and runs every test (unit, UI-logic, drawing, end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
# CI sets ORVANEL_BUILD_TYPE=Release and ORVANEL_WERROR=ON (warnings stop the build).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${ORVANEL_BUILD_TYPE:-RelWithDebInfo}" \
  -DORVANEL_WERROR="${ORVANEL_WERROR:-OFF}"
cmake --build build
ctest --test-dir build --output-on-failure --timeout 600 -j2

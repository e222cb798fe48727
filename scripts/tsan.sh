#!/usr/bin/env bash
# One clang build with ThreadSanitizer of the libraries and the unit and UI-logic tests
# (nothing else is built), then those tests under it. The tests of the real Qt platform
# are left out: Qt's own thread pool, built without the sanitizer, reports races of its
# allocator that are not ours; the UI logic runs against the scripted platform.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANEL_TSAN=ON -DORVANEL_BENCH=OFF -DORVANEL_WERROR="${ORVANEL_WERROR:-OFF}"
cmake --build build-tsan --target orvanel-logic-tests ${JOBS:+-j "$JOBS"}
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt halt_on_error=1 second_deadlock_stack=1"
QT_QPA_PLATFORM=offscreen build-tsan/orvanel-logic-tests --gtest_filter="-QtPlatform*:QtGlWindow*"

#!/usr/bin/env bash
# The real Qt window layer on an X server: an OpenGL client that paints in its own
# context, and paint requests from another thread merged into few paints.
set -euo pipefail
BUILD_DIR=${1:?build dir}
. "$(dirname "$0")/lib/common.sh"
E2E_SCREEN=800x600x24 e2eStart
"$BUILD_DIR/orvanel-tests" --gtest_filter='QtGlWindow.*:QtPlatformTest.*'

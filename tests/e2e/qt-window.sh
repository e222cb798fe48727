#!/usr/bin/env bash
# The real Qt window layer on an X server: an OpenGL client that paints in its own
# context, and paint requests from another thread merged into few paints.
set -euo pipefail
BUILD_DIR=${1:?build dir}
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 800x600x24" "$BUILD_DIR/orvanel-tests" --gtest_filter='QtGlWindow.*:QtPlatformTest.*'

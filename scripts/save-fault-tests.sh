#!/usr/bin/env bash
# The save and output fault tests on real filesystems: a tmpfs too small for the song and a
# read-only one (mounting needs root; without it those cases skip). BUILD defaults to
# build.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the full and read-only filesystem cases are skipped"
  exec "$build/orvanel-tests" --gtest_filter='KivxSaveFault*:OutputFault*'
fi
mounts=$(mktemp -d)
cleanup() {
  umount "$mounts/small" "$mounts/readonly" 2>/dev/null || true
  rm -rf "$mounts"
}
trap cleanup EXIT
mkdir -p "$mounts/small" "$mounts/readonly"
mount -t tmpfs -o size=1m tmpfs "$mounts/small"
mount -t tmpfs -o size=1m tmpfs "$mounts/readonly"
printf old > "$mounts/readonly/song.kivx"
mount -o remount,ro "$mounts/readonly"
ORVANEL_SMALL_FS="$mounts/small" ORVANEL_READONLY_FS="$mounts/readonly" \
  "$build/orvanel-tests" --gtest_filter='KivxSaveFault*:OutputFault*'

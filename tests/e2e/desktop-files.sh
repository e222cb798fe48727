#!/usr/bin/env bash
# Started from an empty folder, as from a desktop's menu, and closed again, the player
# leaves that folder empty: the settings go to $XDG_CONFIG_HOME/orvanel, the log to
# $XDG_STATE_HOME/orvanel (both made on first use), the loader's dumps only where
# --dumps says, and Qt's note about an unset XDG_RUNTIME_DIR never reaches the user.
#
# Usage: desktop-files.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
SONG="$BUILD/demo.mid"
. "$(dirname "$0")/lib/common.sh"
e2eStart
unset XDG_RUNTIME_DIR

start=$(mktemp -d)
e2eAtExit 'rm -rf "$start"'

runOnce() { # ARGS...: start in the empty folder, then File > Exit
    (cd "$start" && exec "$PLAYER" "$@" > "$WORK/out.txt" 2>&1) &
    PID=$!
    MAIN=$(waitWindow "^Orvanel Player -- ") || fail "the main window did not open"
    focusMain
    keys alt+f x
    finish 0
}

runOnce "$SONG"
[ -z "$(ls -A "$start")" ] || fail "the start folder holds: $(ls -A "$start")"
[ -s "$KIVCFG" ] || fail "no settings in $KIVCFG"
[ -s "$KIVLOG" ] || fail "no log in $KIVLOG"
grep -q "Orvanel closing" "$KIVLOG" || fail "the log is not whole"
! grep -q "XDG_RUNTIME_DIR" "$WORK/out.txt" || fail "Qt's XDG_RUNTIME_DIR warning was shown"

# The dumps where they are asked for, and still nothing in the start folder.
runOnce --dumps "$WORK/dumps" "$SONG"
waitUntil test -s "$WORK/dumps/dump.list.txt" || fail "--dumps wrote no dump.list.txt"
[ -z "$(ls -A "$start")" ] || fail "the start folder holds: $(ls -A "$start")"
echo ok

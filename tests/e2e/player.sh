#!/usr/bin/env bash
# The real player under Xvfb on the demo song, driven as a user would: it opens with
# the song's title and its piano roll, the navigation keys, the wheel and the scroll bar
# move the picture, View > "Diagnostic window" shows the log, File > Exit closes it and
# writes kivlog.txt and kivcfg.txt into the XDG state and config folders, and the next start
# reopens both windows where they were left. A settings file that cannot be written (a
# fatal error at shut-down) makes the exit status non-zero.
#
# Usage: player.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
SONG="$BUILD/demo.mid"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare convert

start() {
    startPlayer "^Orvanel Player -- " "$SONG"
}

shot() {
    settledShot "$1"
}

config() {
    grep -E "^$1 " "$KIVCFG" | head -1 | cut -d' ' -f2-
}

menuExit() {
    keys alt+f x
}

# --- first start: a fresh directory without settings
start
title=$(xdotool getwindowname "$MAIN")
[ "$title" = "Orvanel Player -- $SONG" ] || fail "title is '$title'"

shot start
colours=$(convert start.png -format %k info:)
[ "$colours" -ge 4 ] || fail "the picture has only $colours colours"

xdotool key End
changedShot start end "End"
xdotool key Home
sameShot start home "Home"
xdotool key Right
changedShot home right "Right"
xdotool key shift+Left
changedShot right pageBack "Shift+Left"
xdotool key Up
changedShot pageBack zoomOut "Up"
xdotool key Down
changedShot zoomOut zoomIn "Down"

read -r _ _ width height <<< "$(geometry "$MAIN")"
xdotool mousemove --window "$MAIN" $((width / 4)) $((height / 2))
shot beforeWheel
# The wheel scrolls to the next note; with Ctrl it zooms.
xdotool click 5
changedShot beforeWheel wheel "the wheel"
xdotool keydown ctrl click 4 keyup ctrl
changedShot wheel ctrlWheel "Ctrl+wheel"
# The right arrow of the horizontal scroll bar at the bottom right.
xdotool mousemove --window "$MAIN" $((width - 5)) $((height - 5))
shot beforeScroll
xdotool click 1
changedShot beforeScroll scroll "the scroll bar's arrow"

# MIDI > Play/Pause (the menu left of Help, second item from its end) animates the
# picture; any character typed during playback stops it.
keys alt+h Left Up Up Return
waitChange scroll playing1 "playing"
waitChange playing1 playing2 "playing"
keys Escape q # Escape: the menu bar keeps its highlight after a keyboard choice
shot stopped1
shot stopped2
[ "$(differ stopped1 stopped2)" = "0" ] || fail "a typed character did not stop playback"

# View > "Diagnostic window" (its mnemonic g).
[ -z "$(xdotool search --onlyvisible --name "^Diagnostics$" 2> /dev/null || true)" ] ||
    fail "the log window is shown before it was asked for"
keys alt+v g
LOG=$(waitWindow "^Diagnostics$") || fail "View > Diagnostic window did not show the log"

xdotool windowmove "$MAIN" 100 80
xdotool windowsize "$MAIN" 700 500
xdotool windowmove "$LOG" 820 40
placed() { [ "$(geometry "$MAIN")" = "100 80 700 500" ] && [[ $(geometry "$LOG") == "820 40 "* ]]; }
waitUntil placed || fail "the windows were not moved"
read -r logX logY logWidth logHeight <<< "$(geometry "$LOG")"
menuExit
finish 0

[ -f "$KIVLOG" ] || fail "no kivlog.txt in the XDG state folder"
[ -f "$KIVCFG" ] || fail "no kivcfg.txt in the XDG config folder"
head -1 "$KIVLOG" | grep -qE '^Orvanel Player  [0-9]{2}:[0-9]{2}:[0-9]{2} starting \(built ' ||
    fail "kivlog.txt does not begin with the starting line"
tail -1 "$KIVLOG" | grep -qE '^[0-9]{2}:[0-9]{2}:[0-9]{2}  Orvanel closing$' ||
    fail "kivlog.txt does not end with the closing line"
for key in viewManager.showNowLine viewManager.noteHeight viewManager.showDiagnosticWindow \
    viewManager.showSongTime viewManager.showMidiKeyboardMenu viewManager.coloringMode \
    viewManager.displayType viewManager.startLines midiManager.outDevice \
    midiManager.forceChannelOnePlayback colorManager.OffHarmonicColor.0.H \
    colorManager.OnHarmonicColor.11.L mainWindow.top mainWindow.left mainWindow.bottom \
    mainWindow.right diagnosticWindow.top diagnosticWindow.left diagnosticWindow.bottom \
    diagnosticWindow.right; do
    grep -qE "^$key t(Bool|Int|Double|String) " "$KIVCFG" || fail "kivcfg.txt lacks $key"
done
[ "$(config viewManager.showDiagnosticWindow)" = "tBool 1" ] || fail "the log window's setting was not kept"
[ "$(config mainWindow.left) $(config mainWindow.top)" = "tInt 100 tInt 80" ] ||
    fail "main window placement not saved: $(grep mainWindow "$KIVCFG" | tr '\n' ' ')"

# --- second start: both windows come back where they were
start
LOG=$(waitWindow "^Diagnostics$") || fail "the log window did not reopen"
[ "$(geometry "$MAIN")" = "100 80 700 500" ] || fail "main window reopened at $(geometry "$MAIN")"
[ "$(geometry "$LOG")" = "$logX $logY $logWidth $logHeight" ] ||
    fail "log window reopened at $(geometry "$LOG"), expected $logX $logY $logWidth $logHeight"
menuExit
finish 0

# --- a fatal error at shut-down (kivcfg.txt cannot be written) is a failure exit
rm "$KIVCFG"
mkdir "$KIVCFG"
start
menuExit
finish 1
tail -1 "$KIVLOG" | grep -q "Orvanel closing" || fail "the log was not written before the failure"

echo "PASS"

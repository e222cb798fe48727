#!/usr/bin/env bash
# Real MIDI ports: the player under Xvfb on a private JACK server. A JACK MIDI source
# created after start-up (a silent jack_midiseq) appears in MIDI > MIDI In when the menu
# opens and is chosen there; in Live Play, a second source looping two notes is wired
# to the player's input port, and its notes appear in the piano roll and the song (in
# command mode notes would be keyboard-menu commands, so they come only now). When the
# chosen source goes away while open, the next opening of the MIDI menu closes it with
# a log line and the player goes on.
#
# Usage: jack-in.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/jack.sh"
command -v jackd > /dev/null || jackStart # skips
e2eStart import compare
e2eAtExit 'kill $(jobs -p) 2> /dev/null; jackStop'
jackStart "$WORK/jackd.log"

# MIDI is the menu before Help: from File, two to the left.
midiMenu() {
    keys alt+f Left Left "$@"
}

startPlayer "^Orvanel Player"
settledShot empty

# Its one note lies beyond its loop, so it never sounds.
jack_midiseq keys 24000 30000 60 10 > /dev/null 2>&1 &
SEQ=$!
jackWaitPort keys:out
# MIDI In is the MIDI menu's first item; the new port is its only entry.
midiMenu Right Return
input=""
connected() {
    input=$(jack_lsp | grep -x ".*:Orvanel In") && jack_lsp -c keys:out | grep -qx "   $input"
}
waitUntil connected || fail "the chosen source is not connected to the player's JACK input"
# Live Play. The notes come after it: the player takes a command chosen in a menu before
# any MIDI message that arrives later.
midiMenu Up Return
jack_midiseq notes 24000 0 60 8000 12000 63 8000 > /dev/null 2>&1 &
jackWaitPort notes:out
jack_connect notes:out "$input"
waitNotes empty live "notes from the JACK source"

midiMenu Up Return    # Play/Pause: pause
midiMenu Up Up Return # Play/Pause from the pause: command mode
xdotool key Home
settledShot home
changed empty home || fail "the recorded notes are not in the song"

kill "$SEQ"
wait "$SEQ" 2> /dev/null || true
midiMenu Escape Escape
kill -0 "$PID" 2> /dev/null || fail "the player ended when its input went away"

focusMain
keys alt+f x
# "Save changes?" for the recording: Discard.
SAVE=$(waitWindow "^Save changes\?$") || fail "Exit after a recording did not ask \"Save changes?\""
xdotool mousemove --window "$SAVE" 142 70 click 1 # "Discard" at 70, 36 (50 x 14 units)
finish
grep -q "MIDI: JACK ports available" "$KIVLOG" || fail "no JACK ports in the log"
grep -q "MIDI In device keys:out is gone; closed" "$KIVLOG" || {
    cat "$KIVLOG"
    fail "the vanished input was not closed"
}
tail -1 "$KIVLOG" | grep -q "Orvanel closing" || fail "kivlog.txt does not end with the closing line"
echo "PASS"

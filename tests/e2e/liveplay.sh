#!/usr/bin/env bash
# Live play through the real player under Xvfb with a scripted MIDI input device (a named
# pipe the script writes "status data1 data2" lines into): MIDI > Live Play, keys pressed
# and released appear in the piano roll as they are played, pausing keeps the picture,
# and back in command mode the recorded notes are a song that can be paged through.
#
# Usage: liveplay.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare
e2eAtExit 'exec 3>&- 2> /dev/null'

# MIDI is the menu before Help: from File, two to the left (View's first item is a
# submenu, which Right would open). Live Play is its last item, Play/Pause the one above;
# Up skips greyed items (Live Play while it runs).
midiMenu() {
    keys alt+f Left Left "$@" Return
}

# A message from the scripted keyboard.
midi() { echo "$*" >&3; }

mkfifo keys.fifo
exec 3<> keys.fifo
# The scripted input is chosen by name, whatever ports the machine has.
printf 'midiManager.inDevice tString Scripted Input\n' > kivcfg.txt

export ORVANEL_MIDI_INPUT_FIFO="$WORK/keys.fifo"
startPlayer "^Orvanel Player"

settledShot empty
midiMenu Up # Live Play: the picture stands still until a key comes
settledShot live
midi 90 3c 64 # middle C
midi 90 43 50 # G
waitChange live held "the pressed keys"
midi 80 3c 00
midi 90 43 00 # a note-on of velocity 0 releases too
waitChange held released "the release (the picture stood still)"

midiMenu Up # Play/Pause: live play pauses
settledShot paused
settledShot stillPaused
[ "$(differ paused stillPaused)" = "0" ] || fail "the paused picture moved"

# Play/Pause from the pause: command mode, where Home goes to the start of the recording
midiMenu Up Up
xdotool key Home
settledShot home
changed empty home || fail "the recorded notes are not in the song"
grep -q "ERROR: KivData::addRealTime" "$KIVLOG" 2> /dev/null && fail "recording errors"

keys alt+f x
# An unsaved recording may ask "Save changes?" here; the player is ended at exit.
echo "PASS"

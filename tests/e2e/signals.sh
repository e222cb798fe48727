#!/usr/bin/env bash
# The real player under Xvfb ended by a signal, as at logout or Ctrl+C in its terminal:
# SIGTERM while it plays (to the recording device) and while it records a live take
# (from the scripted MIDI input) ends it as File > Exit does, without questions: exit
# status 0, every sounding note ended and all-notes-off on every channel, the settings
# and the log written, and the take kept. The next start asks "Open the take that was
# not saved?"; a signal while it asks keeps the take, yes opens it, still unsaved, so
# SIGINT keeps it once more. A signal while a message box is up ends the player too.
#
# Usage: signals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare
e2eAtExit 'exec 3>&- 2> /dev/null'

TAKE="$XDG_STATE_HOME/orvanel/unsaved-take.kivx"
mkdir -p "$(dirname "$KIVCFG")"

# Sends the signal and waits for the player to end with status 0; prints how long it took.
endBy() {
    local started=$EPOCHREALTIME
    kill "-$1" "$PID"
    finish 0
    awk -v a="$started" -v b="$EPOCHREALTIME" -v s="$1" 'BEGIN { printf "SIG%s: ended in %.3f s\n", s, b - a }'
}

# --- SIGTERM while playing
export ORVANEL_MIDI_RECORD="$WORK/sent.txt"
printf 'midiManager.outDevice tString Recording Device\n' > "$KIVCFG"
startPlayer "^Orvanel Player -- " "$BUILD/demo.mid"
capture still
xdotool key space
waitChange still playing "playing"
endBy TERM
grep -q "Ending on signal 15" "$KIVLOG" || fail "the log does not say why it ended"
grep -q "Orvanel closing" "$KIVLOG" || fail "the log was not written at the end"
grep -q "^midiManager.outDevice tString Recording Device$" "$KIVCFG" ||
    fail "the settings were not written"
[ "$(tail -16 sent.txt | grep -c ' b[0-9a-f] 7b 00$')" -eq 16 ] ||
    fail "playback did not end with all-notes-off on every channel"
grep -q ' 8[0-9a-f] .. 00$' sent.txt || fail "no note was ended"
[ ! -e "$TAKE" ] || fail "a song from a file was kept as a take"

# --- SIGTERM while recording a live take
mkfifo keys.fifo
exec 3<> keys.fifo
export ORVANEL_MIDI_INPUT_FIFO="$WORK/keys.fifo"
printf 'midiManager.inDevice tString Scripted Input\n' > "$KIVCFG"
startPlayer "^Orvanel Player$"
capture empty
# MIDI > Live Play: the menu before Help, its last item.
keys alt+f Left Left Up Return
echo "90 3c 64" >&3
echo "90 43 50" >&3
waitChange empty held "the pressed keys"
echo "80 3c 00" >&3
echo "80 43 00" >&3
waitChange held released "the released keys"
endBy TERM
[ -s "$TAKE" ] || fail "the take was not kept in $TAKE"
grep -q "^EVENTS " "$TAKE" || fail "the kept take holds no events"
grep -q "The take that was not saved is kept in $TAKE" "$KIVLOG" || fail "the log does not say where"
grep -q "^midiManager.inDevice tString Scripted Input$" "$KIVCFG" || fail "the settings were not written"

# A question or a message is a window of its own under the program's name, besides the
# main one.
question() {
    xdotool search --onlyvisible --name "^Orvanel Player$" 2> /dev/null | grep -vx "$MAIN" | tail -1
}
questionShown() { [ -n "$(question)" ]; }

# --- the next start offers it; SIGTERM while it asks ends the player and keeps the take
cp "$TAKE" take.kivx
startPlayer "^Orvanel Player$"
waitUntil questionShown || fail "no question about the take"
endBy TERM
[ -s "$TAKE" ] || fail "the take was let go when a signal ended the question"

# --- yes opens it, unsaved
startPlayer "^Orvanel Player$"
waitUntil questionShown || fail "no question about the take"
xdotool windowfocus --sync "$(question)" 2> /dev/null || true
xdotool key Return # Yes, the default
waitUntil test ! -e "$TAKE" || fail "the take was offered but kept"
endBy INT
[ -s "$TAKE" ] || fail "the opened take was not kept again: it was not opened"
# The same events (a reloaded take has its part in the table, which a fresh one lacks).
events() { sed -n '/^EVENTS/,$p' "$1"; }
[ "$(events take.kivx)" = "$(events "$TAKE")" ] || fail "the take came back changed"

# --- SIGTERM while the message about a song that cannot be read is up
rm -f "$TAKE"
echo "not a song" > bad.mid
startPlayer "^Orvanel Player$" bad.mid
waitUntil questionShown || fail "no message about the song that cannot be read"
endBy TERM
echo "PASS"

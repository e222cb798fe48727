#!/usr/bin/env bash
# Live notes on every display: on a private JACK server, the player is started straight
# into Live Play on a JACK source and a display (orvanel --live INPUT --display N), once
# for each of the twelve displays. The source it is started on is silent, so the first
# picture is the live view with nothing played; a second source (orvanel-tool playing
# the demo song's chords, bass, tune and drums on four channels, over and over) is then
# wired to the player's input, and on every display the inside of the picture changes.
# A display beyond 0..11 and an input that is not there are said on standard error,
# and the player starts all the same, in command mode.
#
# Usage: jack-live-displays.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/jack.sh"
command -v jackd > /dev/null || jackStart # skips
e2eStart import compare
e2eAtExit 'kill $(jobs -p) 2> /dev/null; jackStop'
jackStart "$WORK/jackd.log"

# The input the player starts on: its one note lies beyond its loop, so it never sounds.
jack_midiseq keys 24000 30000 60 10 > /dev/null 2>&1 &
jackWaitPort keys:out
# The music: the tool's output port, played into a sink that only takes it in.
jack_midi_dump sink > /dev/null 2>&1 &
jackWaitPort sink:input
"$BUILD/orvanel-tool" play "$BUILD/demo.mid" --from 0 --to 4.8 --loop 0 --device sink:input \
    > tool.txt 2>&1 &
music=""
musicPort() {
    music=$(jack_lsp | grep -x ".*:Orvanel Out" | head -1) && [ -n "$music" ]
}
waitUntil musicPort || fail "the tool's JACK output did not appear"

input=""
playerInput() {
    input=$(jack_lsp | grep -x ".*:Orvanel In" | head -1) && [ -n "$input" ] &&
        jack_lsp -c keys:out | grep -qx "   $input"
}

# Ends the player at once; the take it keeps for the next start is not wanted.
endPlayer() {
    kill "$PID"
    wait "$PID" 2> /dev/null || true
    PID=""
    rm -f "$XDG_STATE_HOME/orvanel/unsaved-take.kivx"
}

for display in 0 1 2 3 4 5 6 7 8 9 10 11; do
    startPlayer "^Orvanel Player" --live keys:out --display "$display"
    waitUntil playerInput || fail "display $display: the player's input is not wired to keys:out"
    # startPlayer waited for a settled picture: the live view, nothing played yet.
    mv .painted.png "silent$display.png"
    jack_connect "$music" "$input"
    waitNotes "silent$display" "played$display" "display $display: the notes played"
    endPlayer
done

# A display that is not there and an input that is not there: said, and the player
# starts in command mode on the display it had.
startPlayer "^Orvanel Player" --live "no such keyboard" --display 12
grep -q "there is no display 12" out.txt || fail "the display beyond 0..11 was not said"
grep -q "no MIDI input named 'no such keyboard'" out.txt || fail "the unknown input was not said"
grep -q "MIDI In lists .*keys:out" out.txt || fail "the inputs that are there were not named"
endPlayer
echo "PASS"

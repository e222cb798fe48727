#!/usr/bin/env bash
# A JACK server that goes away under an open port. The tool's `play --device` to a
# JACK port ends with exit 1 and "the JACK server stopped" (the time it took is
# printed), and `record` from a JACK source writes what it has and ends the same way
# (also when the source goes away);
# the player under Xvfb, playing to a JACK port, goes on running, closes the
# output with a log line (and a status-bar message), and plays to the built-in
# synthesizer as soon as it is chosen in the MIDI menu. In Live Play on a JACK input,
# the server's end closes the input and the take is kept: Exit asks to save it.
#
# Usage: jack-stop.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
TOOL="$BUILD/orvanel-tool"
. "$(dirname "$0")/lib/common.sh"
. "$(dirname "$0")/lib/jack.sh"
command -v jackd > /dev/null || jackStart # skips
e2eStart
e2eAtExit 'kill $(jobs -p) 2> /dev/null; jackStop'

dumpReceived() { [ -s dump.txt ]; }
startDump() {
    rm -f dump.txt
    jack_midi_dump -a dump > dump.txt 2> /dev/null &
    jackWaitPort dump:input
}

# Waits up to 10 s for a process to end; fails with the message given when it does not.
waitEnded() {
    local end=$((SECONDS + 10))
    while kill -0 "$1" 2> /dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "$2"
        sleep 0.01
    done
}

# The tool: the whole demo song to the port, the server stopped once messages arrive.
jackStart "$WORK/jackd.log"
startDump
"$TOOL" play "$BUILD/demo.mid" --device dump:input > tool.out 2> tool.err &
tool=$!
waitUntil dumpReceived || fail "nothing arrived at the port"
stopped=$(date +%s%N)
jackStop
status=0
waitEnded "$tool" "play --device went on after the server stopped"
wait "$tool" || status=$?
ended=$(date +%s%N)
[ "$status" -eq 1 ] || { cat tool.err; fail "play --device: exit status $status, expected 1"; }
grep -qx "orvanel-tool play: the JACK server stopped" tool.err || {
    cat tool.err
    fail "play --device did not say the server stopped"
}
echo "jack-stop: play --device ended $(((ended - stopped) / 1000000)) ms after the server was stopped"

# The tool's record from a JACK source: when the source goes away (its client ends, as a
# device is unplugged) and when the server stops, it writes what it has, says why and
# ends with 1.
printf '0 90 3c 64\n4800 80 3c 00\n9600 90 40 50\n' > notes.txt
sentAll() { [ -s sent.txt ]; }
recordUntil() { # what ends the source, what the tool says then
    rm -f sent.txt lost.kivx
    "$BUILD/jack-send" keys notes.txt sent.txt 2> /dev/null &
    local sender=$! tool status=0
    jackWaitPort keys:out
    "$TOOL" record --device keys:out --out lost.kivx > record.out 2> record.err &
    tool=$!
    waitUntil sentAll || fail "jack-send sent nothing to record"
    if [ "$1" = server ]; then jackStop; else kill "$sender"; fi
    waitEnded "$tool" "record went on after $2"
    wait "$tool" || status=$?
    kill "$sender" 2> /dev/null || true
    [ "$status" -eq 1 ] || { cat record.err; fail "record after $2: exit status $status, expected 1"; }
    grep -qx "orvanel-tool record: $2; 2 notes recorded in lost.kivx" record.err || {
        cat record.err
        fail "record did not say $2"
    }
    [ "$("$TOOL" notes lost.kivx | wc -l)" -eq 2 ] || fail "the recording was not kept after $2"
}
jackStart "$WORK/jackd-record.log"
recordUntil source "the input's JACK client is gone"
recordUntil server "the JACK server stopped"

# The player, its output stored as the JACK port.
jackStart "$WORK/jackd2.log"
startDump
mkdir -p "$(dirname "$KIVCFG")"
echo "midiManager.outDevice tString dump:input" > "$KIVCFG"
startPlayer "^Orvanel Player" "$BUILD/demo.mid"
xdotool key space
waitUntil dumpReceived || fail "the player sent nothing to the JACK port"
jackStop
# Playback stops: the picture comes to rest.
settledShot stopped
kill -0 "$PID" 2> /dev/null || fail "the player ended when the server stopped"
# MIDI > MIDI Out: its one entry now is the built-in synthesizer. MIDI is the menu
# before Help: from File, two to the left.
focusMain
keys alt+f Left Left Down Right Return
xdotool key space
waitChange stopped playing "playing to the synthesizer"
xdotool key space
focusMain
keys alt+f x
finish
grep -q "JACK: the JACK server stopped" "$KIVLOG" || fail "the log does not say the server stopped"
grep -q "MIDI Out device dump:input: the JACK server stopped; closed" "$KIVLOG" ||
    fail "the output was not closed"
grep -q "Built-in Synthesizer" "$KIVCFG" || fail "the synthesizer was not chosen"

# Live Play on a JACK source looping two notes.
jackStart "$WORK/jackd3.log"
jack_midiseq notes 24000 0 60 8000 12000 63 8000 > /dev/null 2>&1 &
jackWaitPort notes:out
echo "midiManager.inDevice tString notes:out" >> "$KIVCFG"
startPlayer "^Orvanel Player"
capture idle
# MIDI > Live Play, the menu's last item.
keys alt+f Left Left Up Return
# Live Play alone changes the picture (the empty song's hint goes); the live view then
# stands still until a note comes.
waitNotes idle live "Live Play"
waitNotes live notes "notes from the JACK source"
jackStop
settledShot ended
kill -0 "$PID" 2> /dev/null || fail "the player ended when the server stopped"
focusMain
keys alt+f x
SAVE=$(waitWindow "^Save changes\?$") || fail "the take was not kept: Exit did not ask to save it"
xdotool mousemove --window "$SAVE" 142 70 click 1 # "Discard"
finish
grep -q "MIDI In device notes:out: the JACK server stopped; closed" "$KIVLOG" ||
    fail "the input was not closed"
echo "PASS"

#!/usr/bin/env bash
# Recording from a JACK MIDI source. jack-send plays a known sequence once (a chord, a
# drum on channel 10, a release by running status, a key pressed twice, a key still
# held at the end), each message at a frame of its own. `orvanel-tool record` takes it
# into a .mid and, stopped by SIGINT, ends with status 0 and says what it wrote; the
# player under Xvfb takes it in Live Play, stops at one press of Space, plays the take
# back to a JACK port (every note arrives), moves through it with Home and the arrows,
# and saves it with Ctrl+S as a .kivx, all without reopening it. Both files hold every
# note sent (pitch, velocity, channel, onset within 2 ms of its frame, the first at 0),
# each note ended: recorded-notes.py reads them byte by byte.
#
# Usage: jack-record.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
TOOL="$BUILD/orvanel-tool"
LIB="$(cd "$(dirname "$0")" && pwd)/lib"
. "$LIB/common.sh"
. "$LIB/jack.sh"
command -v jackd > /dev/null || jackStart # skips

# Cycles the server missed (a loaded machine) lose what they carried or move it off its
# frame, and the run cannot tell that from a fault of ours: a run that fails with xruns
# logged is tried once more, and skipped, saying so, if the server missed cycles again.
# A run without xruns fails as it is.
if [ -z "${JACK_RECORD_RUN:-}" ]; then
    for run in 1 2; do
        status=0
        JACK_RECORD_RUN=$run bash "$0" "$@" || status=$?
        [ "$status" -eq 75 ] || exit "$status"
        echo "jack-record: run $run failed while the JACK server missed cycles"
    done
    echo "SKIP: the JACK server missed cycles in both runs; the machine is too busy to judge them"
    exit 77
fi

# The xruns the logs given count (a log not written yet counts none).
xruns() {
    { sed -n 's/.*JACK: \([0-9]*\) xruns in the last second.*/\1/p' "$@" 2> /dev/null || true; } |
        awk '{n += $1} END {print n + 0}'
}
eval "failRun() $(declare -f fail | tail -n +2)"
fail() {
    local missed
    missed=$(xruns tool.err "${KIVLOG:-}")
    [ "$missed" -gt 0 ] || failRun "$@"
    (failRun "$@ ($missed xruns logged)") || true
    exit 75
}

e2eStart import compare python3
e2eAtExit 'kill $(jobs -p) 2> /dev/null; jackStop'
jackStart "$WORK/jackd.log"

# Frame (48 kHz) and bytes of each message.
cat > notes.txt << 'EOF'
0 90 3c 64
4801 90 40 50
9000 80 3c 00
20000 80 40 00
24000 90 43 5a
24000 90 48 5b
30017 99 24 7f
30500 89 24 00
36000 80 43 00
36000 80 48 00
40123 93 30 32
50000 91 3e 46
56000 3e 00
60000 90 3c 1e
61000 90 3c 1f
62000 80 3c 00
63500 80 3c 00
70000 83 30 00
80000 92 46 3c
EOF
NOTES=10

sentAll() { [ -s "$1" ]; }

# --- orvanel-tool record, open-ended, stopped by SIGINT
"$BUILD/jack-send" keys notes.txt sent-tool.txt &
jackWaitPort keys:out
"$TOOL" record --device keys:out --out take.mid --log > tool.out 2> tool.err &
tool=$!
waitUntil sentAll sent-tool.txt || fail "jack-send did not send its notes to the tool"
kill -INT "$tool"
status=0
wait "$tool" || status=$?
[ "$status" -eq 0 ] || { cat tool.err; fail "record stopped by SIGINT: exit status $status, expected 0"; }
grep -qx "orvanel-tool record: stopped by SIGINT; $NOTES notes (.* s) recorded in take.mid" tool.err || {
    cat tool.err
    fail "record did not say what it wrote"
}

# --- the player's Live Play; its playback goes to a JACK port of its own
jack_midi_dump -a dump > dump.txt 2> /dev/null &
jackWaitPort dump:input
"$BUILD/jack-send" keys2 notes.txt sent-player.txt --on-signal &
sender=$!
jackWaitPort keys2:out
mkdir -p "$(dirname "$KIVCFG")"
printf 'midiManager.inDevice tString keys2:out\nmidiManager.outDevice tString dump:input\n' > "$KIVCFG"
startPlayer "^Orvanel Player"
settledShot idle
# MIDI > Live Play, the menu's last item (MIDI is two menus left of File). The player
# takes the command before any MIDI message that comes after it.
keys alt+f Left Left Up Return
kill -USR1 "$sender"
waitUntil sentAll sent-player.txt || fail "jack-send did not send its notes to the player"
waitNotes idle live "the notes played"
xdotool key space # one press ends Live Play
settledShot take

# Played back from the start: every note reaches the JACK port.
noteOns() { grep -cE "^ *[0-9]+: 9[0-9a-f] [0-9a-f]+ [1-9a-f][0-9a-f]*" dump.txt || true; }
allPlayed() { [ "$(noteOns)" -ge "$NOTES" ]; }
xdotool key space
waitUntil allPlayed || fail "the take played back $(noteOns) of $NOTES notes"
# At its end the take stands still; Home goes to its start, Right on from there.
settledShot played
xdotool key Home
changedShot played home "Home"
xdotool key Right
changedShot home right "Right"

focusMain
keys ctrl+s
answerFileDialog "^Save KIV file \(\*\.kivx\)$" "$WORK/take.kivx"
saved() { [ -s take.kivx ]; }
waitUntil saved || fail "Ctrl+S wrote no take.kivx; the files here: $(ls -A | tr '\n' ' ')"
focusMain
keys alt+f x
finish

python3 "$LIB/recorded-notes.py" --xruns "$(xruns tool.err)" sent-tool.txt 48000 take.mid ||
    fail "the tool's recording"
python3 "$LIB/recorded-notes.py" --xruns "$(xruns "$KIVLOG")" sent-player.txt 48000 take.kivx ||
    fail "the player's recording"
grep -q "MIDI input: skipped" "$KIVLOG" && fail "well-formed input was counted as skipped"
echo "PASS"

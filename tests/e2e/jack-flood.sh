#!/usr/bin/env bash
# A flood and bad bytes on a JACK MIDI input: jack-send plays 100,000 messages a second
# for 5 s (250,000 notes), after a stray data byte and a note-on cut short. `orvanel-tool
# record` takes it all: every note sent is in the file, or the log says how many
# messages were dropped and why, and the two add up to what was sent (unless the log says
# the server missed cycles, which lose what they carried); the bad bytes are skipped and
# counted in the log. (scripts/bench-flood.sh times the same flood in the
# player's window.)
#
# Usage: jack-flood.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
TOOL="$BUILD/orvanel-tool"
LIB="$(cd "$(dirname "$0")" && pwd)/lib"
. "$LIB/jack.sh"
command -v jackd > /dev/null || jackStart # skips
WORK=$(mktemp -d)
trap 'kill $(jobs -p) 2> /dev/null; jackStop; rm -rf "$WORK"' EXIT
cd "$WORK"
fail() {
    echo "FAIL: $*"
    [ -f tool.err ] && tail -20 tool.err
    exit 1
}
jackStart "$WORK/jackd.log"

python3 "$LIB/flood.py" 100000 5 > flood.txt
"$BUILD/jack-send" flood flood.txt sent.txt &
jackWaitPort flood:out
"$TOOL" record --device flood:out --out flood.mid --log > /dev/null 2> tool.err &
tool=$!
sentAll() { [ -s sent.txt ]; }
E2E_DEADLINE=120 waitUntil sentAll || fail "jack-send did not send the flood"
kill -INT "$tool"
status=0
wait "$tool" || status=$?
[ "$status" -eq 0 ] || fail "record: exit status $status, expected 0"

read -r _ sent _ unsent < <(tail -1 sent.txt)
[ "$unsent" -eq 0 ] || echo "jack-flood: $unsent messages did not fit into the sender's buffers"
notes=$(sed -n 's/^orvanel-tool record: stopped by SIGINT; \([0-9]*\) notes.*/\1/p' tool.err)
[ -n "$notes" ] || fail "record did not say what it wrote"
taken=$(sed -n 's/.*Live Play: \([0-9]*\) messages in .*/\1/p' tool.err)
[ -n "$taken" ] || fail "the log does not say how many messages the take took"
dropped=$(sed -n 's/.*MIDI input: \([0-9]*\) messages dropped, the UI was too slow.*/\1/p' tool.err |
    awk '{n += $1} END {print n + 0}')
xruns=$(sed -n 's/.*JACK: \([0-9]*\) xruns in the last second.*/\1/p' tool.err |
    awk '{n += $1} END {print n + 0}')
echo "jack-flood: $sent messages sent, $taken taken ($notes notes), $dropped dropped," \
    "$xruns cycles missed"
# Two of the messages sent were bad bytes, the rest are notes' note-ons and note-offs.
# A cycle the server missed loses its messages before they reach us; the log says so.
if [ $((taken + dropped)) -ne $((sent - 2)) ]; then
    [ "$xruns" -gt 0 ] && [ $((taken + dropped)) -lt $((sent - 2)) ] ||
        fail "of $sent messages sent $taken were taken and $dropped logged as dropped"
    echo "jack-flood: $((sent - 2 - taken - dropped)) messages lost in cycles the server missed"
fi
# With nothing lost, the file holds a note for each two messages.
[ $((taken + dropped)) -ne $((sent - 2)) ] || [ "$dropped" -gt 0 ] ||
    [ $((2 * notes)) -eq "$taken" ] || fail "$taken messages taken, but $notes notes in the file"
grep -q "MIDI input: skipped 1 stray data bytes and 1 truncated messages" tool.err ||
    fail "the bad bytes were not counted in the log"
echo "PASS"

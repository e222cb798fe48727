#!/usr/bin/env bash
# Wait for me on real MIDI ports: orvanel-tool play --wait-for-me on a private JACK server,
# listening to a JACK source, with the part on channel 2 muted (so the user's). Playback
# holds at that part's note at 1 s; a sending client then plays the right note and, half
# a second later, a wrong one: playback goes on after the right one and the counts say
# 1 right, 1 wrong.
#
# Usage: jack-wait.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scripts=$(cd "$2" && pwd)/scripts
. "$(dirname "$0")/lib/jack.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2> /dev/null || true; jackStop; rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*"
    [ -f play.err ] && cat play.err
    exit 1
}
jackStart "$work/jackd.log"

# 480 ticks per quarter at 120 bpm: part 0 holds 48 from 0 to 3 s and strikes 52 at 2 s;
# part 1 (channel 2) has 60 at 1 s.
python3 - "$scripts/lib" song.mid <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from songs import write_smf
write_smf(sys.argv[2], [(0, (0x90, 48, 80)), (960, (0x91, 60, 90)), (1440, (0x81, 60, 0)),
                        (1920, (0x90, 52, 80)), (2400, (0x80, 52, 0)), (2880, (0x80, 48, 0))])
PY

jack_midi_dump -a dump > dump.txt 2> /dev/null &
jackWaitPort dump:input
# The input the tool opens: a source whose one note lies beyond its loop, so it is silent.
jack_midiseq keys 24000 30000 60 10 > /dev/null 2>&1 &
jackWaitPort keys:out
"$build/orvanel-tool" play song.mid --mute 1 --wait-for-me --input keys:out \
    --device dump:input 2> play.err &
tool=$!

said() { grep -q "$1" play.err; }
waitUntil said "wait for me: waiting at 1.000 s" || fail "playback did not hold at the note at 1 s"
said "went on" && fail "playback went on before a note was played"
kill -0 "$tool" 2> /dev/null || fail "the tool ended while it waited"

# The right note, then 0.5 s later a wrong one (48000 frames a second), once in 20 s; the
# first comes 2 s after the sender starts, so that it is connected by then.
input=$(jack_lsp | grep -x ".*:Orvanel In") || fail "the tool has no JACK input port"
jack_midiseq notes 960000 96000 60 4000 120000 61 4000 > /dev/null 2>&1 &
jackWaitPort notes:out
jack_connect notes:out "$input"
waitUntil said "wait for me: went on" || fail "playback did not go on after the right note"
said "went on at 1.000 s (1 right, 0 wrong)" || fail "it went on other than after the right note"
finished() { ! kill -0 "$tool" 2> /dev/null; }
waitUntil finished || fail "the tool did not end"
wait "$tool" || fail "the tool failed"
said "wait for me: 1 right, 1 wrong, held " || fail "the counts are not 1 right, 1 wrong"
held=$(sed -n 's/^wait for me: .*, held \([0-9.]*\) s$/\1/p' play.err)
awk -v h="$held" 'BEGIN { exit !(h > 0.1) }' || fail "held only $held s"
# The rest of the song came after the hold: part 0's note at 2 s reached the dump.
grep -q "90 34 50" dump.txt || fail "the song did not go on to its note at 2 s"
echo "PASS: held $held s"

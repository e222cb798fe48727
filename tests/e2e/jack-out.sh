#!/usr/bin/env bash
# Real MIDI ports: orvanel-tool plays to a JACK MIDI port that jack_midi_dump offers, on
# a private JACK server with its dummy back end, once with each period of JACK_PERIODS
# (256 and 1024 frames unless set). The port is listed by `orvanel-tool devices` once it
# exists; every message of a 20-second stretch of the demo song arrives once and in order
# (the same messages as the recording device gets from the same stretch), placed on
# frames within the cycles (not all on their cycles' first frames); the spread of the
# arrival frames against the due times is reported (lib/jack-timing.py).
#
# Usage: jack-out.sh BUILD_DIR SOURCE_DIR
set -eEuo pipefail
# A command that fails ends the script: it says which, with the server's log.
trap 'status=$?; echo "FAIL: line $LINENO: \"$BASH_COMMAND\" exited $status"; [ -f "$work/jackd.log" ] && tail -20 "$work/jackd.log"' ERR
build=$(cd "$1" && pwd)
timing="$(cd "$(dirname "$0")" && pwd)/lib/jack-timing.py"
. "$(dirname "$0")/lib/jack.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2> /dev/null || true; jackStop; rm -rf "$work"' EXIT
cd "$work"
tool="$build/orvanel-tool"

for period in ${JACK_PERIODS:-256 1024}; do
    JACK_PERIOD=$period jackStart "$work/jackd.log"
    "$tool" devices > before.txt
    grep -q $'^out\t-\tBuilt-in Synthesizer$' before.txt || { cat before.txt; echo "FAIL: no synthesizer"; exit 1; }
    if grep -q "dump:input" before.txt; then echo "FAIL: a port before it exists"; exit 1; fi

    jack_midi_dump -a dump > dump.txt 2> dump.err &
    dumper=$!
    jackWaitPort dump:input
    "$tool" devices > after.txt
    grep -q $'^out\tJACK\tdump:input$' after.txt || { cat after.txt; echo "FAIL: the new port is not listed"; exit 1; }

    # The same stretch to the recorder at the same time: its due times and messages are
    # what the feeder sends.
    "$tool" play "$build/demo.mid" --from 10 --to 30 --record record.txt 2> record.err &
    recorder=$!
    "$tool" play "$build/demo.mid" --from 10 --to 30 --device dump:input --log 2> play.err
    wait "$recorder" || { cat record.err; echo "FAIL: the recording failed"; exit 1; }
    grep -q "played 20.000 s from 10.000 s" play.err || { cat play.err; echo "FAIL: did not play"; exit 1; }
    # The dump prints what it got within a cycle or two.
    want=$(awk '$3 != "fe"' record.txt | wc -l)
    end=$((SECONDS + 10))
    while [ "$(awk '$2 != "fe"' dump.txt | wc -l)" -lt "$want" ] && [ "$SECONDS" -lt "$end" ]; do
        sleep 0.1
    done
    kill "$dumper"
    wait "$dumper" 2> /dev/null || true
    # Its own losses ("ringbuffer was full, skipping event") it says on stderr.
    if [ -s dump.err ]; then echo "jack_midi_dump said:"; cat dump.err; fi
    # When the server itself missed cycles, jack_midi_dump misses what was written in
    # them (our port keeps what it has not written for the next cycle): a shortfall is
    # then reported, not failed, as long as what arrived came in order and nothing else.
    xruns=$( (grep -i "xrun" "$work/jackd.log" play.err || true) | wc -l)
    grep "xruns" play.err || true

    echo -n "jack-out, $period-frame period: "
    python3 "$timing" record.txt dump.txt 48000 "$period" "$xruns"
    jackStop
done
echo "PASS"

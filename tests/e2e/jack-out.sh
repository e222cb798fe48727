#!/usr/bin/env bash
# Real MIDI ports: orvanel-tool plays to a JACK MIDI port that jack_midi_dump offers, on
# a private JACK server with its dummy back end. The port is listed by
# `orvanel-tool devices` once it exists, every message of a 20-second stretch of the
# demo song arrives once and in order (the same messages as the recording device gets
# from the same stretch), and the spread of the arrival times against the due times is
# reported.
#
# Usage: jack-out.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "$0")/lib/jack.sh"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2> /dev/null; jackStop; rm -rf "$work"' EXIT
cd "$work"
jackStart "$work/jackd.log"

tool="$build/orvanel-tool"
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
"$tool" play "$build/demo.mid" --from 10 --to 30 --device dump:input 2> play.err
wait "$recorder" || { cat record.err; echo "FAIL: the recording failed"; exit 1; }
grep -q "played 20.000 s from 10.000 s" play.err || { cat play.err; echo "FAIL: did not play"; exit 1; }
sleep 0.5
kill "$dumper"
wait "$dumper" 2> /dev/null || true

# "frame: bytes": frames at 48 kHz from the dump's start; active sensing fillers aside.
awk '$2 != "fe" { sub(":", "", $1); ms = $1 / 48.0; printf "%.3f %s %s %s\n", ms, $2, ($3 ? $3 : "00"), ($4 ? $4 : "00") }' dump.txt > arrived.txt
awk '$3 != "fe" { print $1, $3, $4, $5 }' record.txt > due.txt
# Two-byte messages (program change) come without a third byte; compare status and data.
cut -d' ' -f2- arrived.txt | awk '{ if ($1 ~ /^c|^d/) $3 = "00"; print }' > a.msgs
cut -d' ' -f2- due.txt | awk '{ if ($1 ~ /^c|^d/) $3 = "00"; print }' > d.msgs
sent=$(wc -l < d.msgs)
got=$(wc -l < a.msgs)
[ "$sent" -gt 100 ] || { echo "FAIL: only $sent messages due"; exit 1; }
if ! cmp -s a.msgs d.msgs; then
    diff d.msgs a.msgs | head -20
    echo "FAIL: $got messages arrived of $sent sent, or in another order"
    exit 1
fi

# Spread: each arrival against its due time, around their median offset (the two
# clocks start apart by the time the first message took to arrive).
paste -d' ' <(cut -d' ' -f1 due.txt) <(cut -d' ' -f1 arrived.txt) |
    awk '{ print $2 - $1 }' | sort -g > offsets.txt
n=$(wc -l < offsets.txt)
median=$(sed -n "$(((n + 1) / 2))p" offsets.txt)
awk -v m="$median" '{ e = $1 - m; print (e < 0 ? -e : e) }' offsets.txt | sort -g > spread.txt
p50=$(sed -n "$(((n + 1) / 2))p" spread.txt)
p99=$(sed -n "$(((n * 99 + 99) / 100))p" spread.txt)
max=$(tail -1 spread.txt)
echo "jack-out: $got of $sent messages arrived in order; |arrival - due - median offset|: median $p50 ms, 99th percentile $p99 ms, max $max ms"
echo "PASS"

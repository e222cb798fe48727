#!/usr/bin/env bash
# orvanel-tool play --metronome --record: a click at the due time of every beat of a song
# with a tempo change and a 3/4 - 4/4 change, the first beat of each bar accented (key 76,
# the others 77, on channel 10), after a count-in of one bar; at double speed.
#
# Usage: metronome.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# 96 ticks per quarter: 3/4 at 120 bpm, twice as fast from tick 384 (the second bar's
# second beat), 4/4 from tick 576; one note from tick 0 to 1400.
python3 - "$out/song.mid" <<'PY'
import struct, sys
body = bytes([0, 0xFF, 0x58, 4, 3, 2, 24, 8,
              0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,
              0, 0x90, 60, 90,
              0x83, 0x00, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90,
              0x81, 0x40, 0xFF, 0x58, 4, 4, 2, 24, 8,
              0x86, 0x38, 0x80, 60, 0,
              0, 0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96))
    f.write(b"MTrk" + struct.pack(">I", len(body)) + body)
PY

"$build/orvanel-tool" play "$out/song.mid" --metronome --metronome-volume 110 --speed 2 \
    --record "$out/r.txt" 2>"$out/err.txt" || { cat "$out/err.txt"; exit 1; }

# The beats in song seconds, bar starts marked; the count-in is a bar of 3/4 (1.5 s).
python3 - "$out/r.txt" <<'PY'
import sys
beats = [(0.0, 1), (0.5, 0), (1.0, 0), (1.5, 1), (2.0, 0), (2.25, 0), (2.5, 1), (2.75, 0),
         (3.0, 0), (3.25, 0), (3.5, 1), (3.75, 0), (4.0, 0), (4.25, 0), (4.5, 1)]
speed, count_in = 2.0, 1.5
want = [(-1.5, 1), (-1.0, 0), (-0.5, 0)] + beats
clicks, offs, note = [], 0, None
for line in open(sys.argv[1]):
    due, _, status, d1, d2 = line.split()
    due, d1, d2 = float(due), int(d1, 16), int(d2, 16)
    if status == "99" and d2 > 0:
        clicks.append((due, d1, d2))
    elif status in ("89", "99"):
        offs += 1
    elif status == "90":
        note = due
bad = []
if len(clicks) != len(want):
    bad.append(f"{len(clicks)} clicks, expected {len(want)}")
for (due, key, velocity), (t, accent) in zip(clicks, want):
    expected = (t + count_in) * 1000.0 / speed
    if abs(due - expected) > 1.0:
        bad.append(f"click due {due} ms, expected {expected}")
    if (key, velocity) != ((76, 110) if accent else (77, 88)):
        bad.append(f"click at {due} ms: key {key} velocity {velocity}, accent {accent}")
if offs < len(clicks):
    bad.append(f"{offs} click note-offs for {len(clicks)} clicks")
if note is None or abs(note - count_in * 1000.0 / speed) > 1.0:
    bad.append(f"the song's note due at {note} ms, expected after the count-in")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

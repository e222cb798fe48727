#!/usr/bin/env bash
# Times `orvanel-tool export` of a song of SECONDS (default 60) at 1280x720, 60 frames a
# second, and of one twice as long, to show the wall time against the song's length and
# that peak memory does not grow with it. The songs are written here: a melody over
# chords and a bass, four notes a beat.
#
#   bash scripts/bench-export.sh [BUILD_DIR] [SECONDS] [DISPLAY]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
display=${3:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$seconds" <<'PY'
import struct, sys
work, seconds = sys.argv[1], float(sys.argv[2])

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)

def song(path, length):
    # 120 beats a minute, 480 ticks a beat: 960 ticks a second.
    events = []
    beats = int(length * 2)
    for b in range(beats):
        t = b * 480
        root = [48, 53, 55, 50][(b // 8) % 4]
        for k, p in enumerate((root, root + 4, root + 7)):
            if b % 8 == 0:
                events.append((t, 0x90 | 1, p + 12, 70))
                events.append((t + 8 * 480 - 10, 0x80 | 1, p + 12, 0))
        events.append((t, 0x90 | 2, root - 12, 90))
        events.append((t + 400, 0x80 | 2, root - 12, 0))
        for q in range(4):
            p = 72 + [0, 2, 4, 7, 9, 7, 4, 2][(b * 4 + q) % 8]
            events.append((t + q * 120, 0x90, p, 80))
            events.append((t + q * 120 + 100, 0x80, p, 0))
    events.sort(key=lambda e: (e[0], e[1] & 0xF0 != 0x80))
    data, last = bytearray(), 0
    data += varlen(0) + bytes([0xC0 | 1, 48]) + varlen(0) + bytes([0xC0 | 2, 33])
    for t, s, p, v in events:
        data += varlen(t - last) + bytes([s, p, v])
        last = t
    data += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(data)) + data)

song(f"{work}/one.mid", seconds)
song(f"{work}/two.mid", 2 * seconds)
PY

for name in one two; do
  /usr/bin/time -f "%e s wall, %M KB peak" -o "$work/$name.time" \
    "$build/orvanel-tool" export "$work/$name.mid" --out "$work/$name.mp4" --display "$display" \
    --size 1280x720 --fps 60 2> "$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$name.mp4")
  echo "$name: ${length} s of video at 1280x720, 60 fps, display $display: $(cat "$work/$name.time")"
done

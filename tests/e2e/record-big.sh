#!/usr/bin/env bash
# orvanel-tool play --record keeps every message of a song denser than the recorder's
# old capacity (262,144 messages): 16 channels striking a note every tick for 10 s,
# about 300,000 messages, each note struck and released once, and a recording that
# cannot be written is a failure (exit status 1).
#
# Usage: record-big.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Format 0, 480 ticks per quarter at 120 bpm (1.04 ms a tick): on every tick each
# channel releases its previous note and strikes the next.
python3 - "$out/big.mid" <<'PY'
import struct, sys
ticks = 9700
body = bytearray()
for t in range(ticks):
    for ch in range(16):
        pitch = 36 + (t * 7 + ch * 3) % 48
        if t > 0:
            prev = 36 + ((t - 1) * 7 + ch * 3) % 48
            body += bytes([0, 0x80 | ch, prev, 0])
        body += bytes([0 if (t == 0 and ch == 0) or ch else 1, 0x90 | ch, pitch, 100])
for ch in range(16):
    body += bytes([1 if ch == 0 else 0, 0x80 | ch, 36 + ((ticks - 1) * 7 + ch * 3) % 48, 0])
body += bytes([0, 0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(body)) + body)
PY

tool="$build/orvanel-tool"
notes=$("$tool" notes "$out/big.mid" | awk '$1 < 10.0' | wc -l)
[ "$notes" -gt 140000 ] || { echo "FAIL: the song has only $notes notes before 10 s"; exit 1; }
"$tool" play "$out/big.mid" --to 10 --record "$out/r.txt" 2> "$out/err.txt" ||
    { cat "$out/err.txt"; echo "FAIL: play --record failed"; exit 1; }
lines=$(wc -l < "$out/r.txt")
[ "$lines" -gt 262144 ] || { echo "FAIL: only $lines messages recorded"; exit 1; }
# Every note of the stretch struck once; its release too (during the stretch, or by the
# stop's note-offs, which the stream sends for what still sounds).
struck=$(awk '$3 ~ /^9/ && $5 != "00"' "$out/r.txt" | wc -l)
released=$(awk '$3 ~ /^8/ || ($3 ~ /^9/ && $5 == "00")' "$out/r.txt" | wc -l)
[ "$struck" -eq "$notes" ] || { echo "FAIL: $struck notes struck, the song has $notes"; exit 1; }
[ "$released" -eq "$notes" ] || { echo "FAIL: $released notes released of $notes"; exit 1; }
grep -q "^$lines messages" "$out/err.txt" || { cat "$out/err.txt"; echo "FAIL: the count"; exit 1; }

# A recording into a file that cannot be written fails.
if "$tool" play "$out/big.mid" --to 0.5 --record /dev/full/r.txt 2> /dev/null; then
    echo "FAIL: an unwritable recording succeeded"
    exit 1
fi
echo "record-big: $lines messages, $notes notes: PASS"

#!/bin/bash
# orvanel-tool chords on a song of known chords: every triad, seventh, sixth, sus and
# added-ninth quality in four keys and in inversions, a strummed chord, drums, a held
# bass and sets that name no chord, each named right at its change; --json says the same.
set -euo pipefail
build=$1
tool="$build/orvanel-tool"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 - "$out/known.mid" "$out/expected.txt" <<'PY'
import re, struct, sys

SECTIONS = [
    # C major: every triad and seventh quality, sus, sixth, add9 and the readings rule.
    [("48 52 55 60 64", "C"), ("45 52 57 60 64", "Am"), ("45 53 60 65 69", "F/A"),
     ("43 50 53 59 62", "G7"), ("50 57 60 65", "Dm7"), ("43 52 59 64", "Em/G"),
     ("47 53 62 65", "Bdim"), ("41 52 57 60 64", "Fmaj7"), ("47 55 62 67", "G/B"),
     ("48 55 60 65 67", "Csus4"), ("48 55 62 67", "Csus2"), ("48 55 62 64", "Cadd9"),
     ("48 55 57 64", "C6"), ("45 55 60 64", "Am7"), ("40 55 57 60", "Am7/E"),
     ("48 56 64", "Caug"), ("41 55 59 62", "G7/F"), ("48 51 55 62", "Cmadd9"),
     ("48 52 55 60", "C")],
    # E flat major: flats.
    [("51 55 58 63", "Eb"), ("48 56 63 68", "Ab/C"), ("46 53 56 62", "Bb7"),
     ("48 55 60 63", "Cm"), ("41 51 56 60", "Fm7"), ("43 50 58 63", "Ebmaj7/G"),
     ("50 56 60 65", "Dm7b5"), ("46 53 58 63", "Bbsus4"), ("44 55 60 63", "Abmaj7"),
     ("43 58 62 67", "Gm"), ("50 53 56 59", "Ddim7"), ("44 56 59 63 65", "Abm6"),
     ("46 55 58 63", "Eb/Bb"), ("51 58 65 67", "Ebadd9")],
    # E major: sharps.
    [("40 56 59 64", "E"), ("49 56 61 64", "C#m"), ("49 57 64 69", "A/C#"),
     ("47 54 57 63", "B7"), ("42 52 57 61", "F#m7"), ("51 54 57", "D#dim"),
     ("47 56 63 66", "B6"), ("40 51 56 59", "Emaj7"), ("40 56 60 64", "Eaug"),
     ("44 52 59 61", "C#m7/G#"), ("44 50 54 59", "G#m7b5"), ("46 49 52 55", "A#dim7"),
     ("45 52 59 64 71", "Asus2"), ("47 52 57 59", "Esus4/B"), ("40 49 56 61", "C#m/E"),
     ("40 47 56 64", "E")],
    # D flat major: flats again.
    [("49 53 56 61", "Db"), ("46 53 58 61", "Bbm"), ("46 54 61 66", "Gb/Bb"),
     ("44 51 54 60", "Ab7"), ("51 58 61 66", "Ebm7"), ("41 56 60 65", "Fm"),
     ("51 54 60", "Cdim/Eb"), ("42 53 58 61", "Gbmaj7"), ("49 51 56", "Dbsus2"),
     ("49 56 58 65", "Db6"), ("41 48 56 61", "Dbmaj7/F"), ("49 56 61 65", "Db")],
]
CHORD = 1.0   # a chord every second
HOLD = 0.97   # held this long: the 30 ms between chords are passed over
GAP = 5.0     # silence between sections, longer than the key's window reaches

def spelled(name):
    sign = {"#": "\u266f", "b": "\u266d"}
    name = re.sub(r"^([A-G])([#b]?)", lambda m: m[1] + sign.get(m[2], ""), name)
    return re.sub(r"/([A-G])([#b]?)$", lambda m: "/" + m[1] + sign.get(m[2], ""), name)

notes, expected = [], []  # (start, end, channel, pitch), (time, name)
def chord(t, pitches, end=None, channel=0):
    for p in pitches:
        notes.append((t, end if end is not None else t + HOLD, channel, p))

t = 0.0
for section in SECTIONS:
    for pitches, name in section:
        chord(t, [int(p) for p in pitches.split()])
        expected.append((t, spelled(name)))
        t += CHORD
    expected.append((t - CHORD + HOLD, "N.C."))
    t += GAP

# A strummed chord (10 ms apart) is named once, when its last note sounds.
for i, p in enumerate([48, 52, 55]):
    notes.append((t + i * 0.01, t + HOLD, 0, p))
expected.append((t + 0.02, "C"))
t += CHORD
# Drums on MIDI channel 10 (an F sharp among them) are not part of the chord.
chord(t, [43, 59, 62, 67])
for k in range(4):
    notes.append((t + k * 0.25, t + k * 0.25 + 0.1, 9, 42 if k % 2 else 36))
expected.append((t, "G"))
t += CHORD
# A bass held under three chords.
notes.append((t, t + 3 * CHORD - (CHORD - HOLD), 0, 36))
for upper, name in [([60, 64, 67], "C"), ([60, 65, 69], "F/C"), ([60, 63, 67], "Cm")]:
    chord(t, upper)
    expected.append((t, name))
    t += CHORD
# Two pitch classes, a cluster, a ninth chord: no chord.
for pitches in ([60, 64], [60, 61, 62], [48, 52, 55, 58, 62]):
    chord(t, pitches)
    t += CHORD
expected.append((t - 3 * CHORD, "N.C."))

# One track at 120 beats a minute, 480 ticks a beat: 960 ticks a second.
events = []
for start, end, channel, pitch in notes:
    events.append((round(start * 960), 1, bytes([0x90 | channel, pitch, 80])))
    events.append((round(end * 960), 0, bytes([0x80 | channel, pitch, 0])))
events.sort(key=lambda e: (e[0], e[1]))

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))

track, now = b"", 0
for tick, _, message in events:
    track += vlq(tick - now) + message
    now = tick
track += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    for time, name in expected:
        f.write("%.3f %s\n" % (time, name))
PY

"$tool" chords "$out/known.mid" >"$out/text.txt" || fail "chords exited with $?"
diff -u "$out/expected.txt" "$out/text.txt" || fail "chord names differ from the known ones"

# --json: one object a line, with the same times and names, root and bass spelled alike.
"$tool" chords --json "$out/known.mid" >"$out/json.txt"
python3 - "$out/json.txt" "$out/text.txt" <<'PY' || fail "--json differs"
import json, sys
changes = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
text = open(sys.argv[2], encoding="utf-8").read().splitlines()
assert ["%.3f %s" % (c["time"], c["name"]) for c in changes] == text
for c in changes:
    if c["name"] == "N.C.":
        assert c["root"] is None and c["quality"] is None and c["bass"] is None, c
    else:
        name = c["root"] + c["quality"] + ("" if c["bass"] == c["root"] else "/" + c["bass"])
        assert name == c["name"], c
PY

# The command is listed, a missing file is exit status 1, a missing argument 2.
"$tool" --help | grep -q "chords FILE" || fail "--help does not list chords"
status=0
"$tool" chords "$out/missing.mid" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a missing file: exit status $status"
status=0
"$tool" chords >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "no file: exit status $status"
echo ok

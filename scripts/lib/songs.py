"""Standard MIDI Files for the benchmarks and tests, written from Python.

    python3 scripts/lib/songs.py chords OUT.mid SECONDS

writes the melody over chords and a bass, four notes a beat, that the export benchmark
and the picture comparison play. Other scripts import write_smf.
"""
import struct
import sys


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def write_smf(path, messages, ticks_per_beat=480):
    """A format-0 file of (tick, message bytes) pairs, in tick order, at 120 beats a minute."""
    data, last = bytearray(), 0
    for tick, message in messages:
        data += varlen(tick - last) + bytes(message)
        last = tick
    data += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks_per_beat))
        f.write(b"MTrk" + struct.pack(">I", len(data)) + data)


def chords(path, seconds):
    # 480 ticks a beat at 120 beats a minute: 960 ticks a second. Chords held for two bars
    # on channel 2, a bass a beat on channel 3, the tune on channel 1.
    events = []
    for b in range(int(seconds * 2)):
        t = b * 480
        root = [48, 53, 55, 50][(b // 8) % 4]
        if b % 8 == 0:
            for p in (root, root + 4, root + 7):
                events.append((t, (0x91, p + 12, 70)))
                events.append((t + 8 * 480 - 10, (0x81, p + 12, 0)))
        events.append((t, (0x92, root - 12, 90)))
        events.append((t + 400, (0x82, root - 12, 0)))
        for q in range(4):
            p = 72 + [0, 2, 4, 7, 9, 7, 4, 2][(b * 4 + q) % 8]
            events.append((t + q * 120, (0x90, p, 80)))
            events.append((t + q * 120 + 100, (0x80, p, 0)))
    # note-offs before note-ons of the same tick
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))
    write_smf(path, [(0, (0xC1, 48)), (0, (0xC2, 33))] + events)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "chords":
        sys.exit(__doc__)
    chords(sys.argv[2], float(sys.argv[3]))

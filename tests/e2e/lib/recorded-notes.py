#!/usr/bin/env python3
"""Checks a recording against what jack-send sent.

  recorded-notes.py [--xruns N] SENT.txt RATE FILE...

SENT.txt: jack-send's lines ("FRAME bytes ...", hex); RATE: the server's frames a
second; FILE: a .mid or .kivx recording, read here byte by byte, not by the player's
own reader. Each sent note (a note-on and its release) must be in each file once, with
its channel, pitch and velocity, its onset within 2 ms of its sent frame counted from the
first note's, the first note at 0; and every note-on in the file must have its note-off.
Prints one line a file; exits 1 when a file fails. With --xruns N above 0 (the cycles
the server missed, which lose what they carried), sent notes may be missing, with a
line that says so; what is there must still match.
"""
import struct
import sys

TOLERANCE = 0.002


def sent_notes(path, rate):
    notes = []
    first = None
    for line in open(path):
        fields = line.split()
        if not fields or not fields[0].isdigit() or len(fields) < 4:
            continue
        frame, status, pitch, velocity = int(fields[0]), *(int(f, 16) for f in fields[1:4])
        if status & 0xF0 != 0x90 or velocity == 0:
            continue
        first = frame if first is None else first
        notes.append(((frame - first) / rate, status & 0x0F, pitch, velocity))
    return notes


def vlq(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def smf_events(path):
    """(seconds, status, data1, data2) of every channel message of a Standard MIDI File."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise ValueError("not a Standard MIDI File")
    length = struct.unpack(">I", data[4:8])[0]
    tracks, division = struct.unpack(">HH", data[10:14])
    pos = 8 + length
    timed = []  # (tick, order, status, data1, data2)
    tempos = [(0, 500000)]
    order = 0
    for _ in range(tracks):
        if data[pos:pos + 4] != b"MTrk":
            raise ValueError("a track is missing")
        end = pos + 8 + struct.unpack(">I", data[pos + 4:pos + 8])[0]
        pos += 8
        tick = 0
        running = 0
        while pos < end:
            delta, pos = vlq(data, pos)
            tick += delta
            status = data[pos]
            if status == 0xFF:
                kind = data[pos + 1]
                size, pos = vlq(data, pos + 2)
                if kind == 0x51:
                    tempos.append((tick, int.from_bytes(data[pos:pos + 3], "big")))
                pos += size
                continue
            if status in (0xF0, 0xF7):
                size, pos = vlq(data, pos + 1)
                pos += size
                continue
            if status & 0x80:
                running = status
                pos += 1
            count = 1 if running & 0xF0 in (0xC0, 0xD0) else 2
            values = list(data[pos:pos + count]) + [0]
            pos += count
            timed.append((tick, order, running, values[0], values[1]))
            order += 1
        pos = end
    tempos.sort()

    def seconds(tick):
        at, last_tick, last_tempo = 0.0, 0, 500000
        for t, tempo in tempos:
            if t > tick:
                break
            at += (t - last_tick) * last_tempo / division / 1e6
            last_tick, last_tempo = t, tempo
        return at + (tick - last_tick) * last_tempo / division / 1e6

    return [(seconds(t), s, a, b) for t, _, s, a, b in sorted(timed)]


def kivx_events(path):
    events = []
    at, step, reading = 0.0, 1e-4, False
    for line in open(path):
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "TICUSEC":
            step = float(fields[2]) * 1e-6
        elif fields[0] == "EVENTS":
            reading = True
        elif reading and fields[0].isdigit():
            at += int(fields[0]) * step
            values = [int(f, 16) for f in fields[3:]]
            if values and 0x80 <= values[0] < 0xF0:
                events.append((at, values[0], *(values[1:] + [0, 0])[:2]))
    return events


def notes_of(events):
    """The notes (onset, channel, pitch, velocity) and the note-ons left without a note-off."""
    held = {}
    notes = []
    for at, status, pitch, velocity in events:
        kind, channel = status & 0xF0, status & 0x0F
        if kind == 0x90 and velocity > 0:
            held.setdefault((channel, pitch), []).append(len(notes))
            notes.append((at, channel, pitch, velocity))
        elif kind in (0x80, 0x90) and held.get((channel, pitch)):
            held[(channel, pitch)].pop(0)
    return notes, sum(len(v) for v in held.values())


def check(path, sent, xruns):
    events = kivx_events(path) if path.lower().endswith(".kivx") else smf_events(path)
    notes, unended = notes_of(events)
    problems = []
    if unended:
        problems.append(f"{unended} note-ons without a note-off")
    unused = list(notes)
    worst = 0.0
    missing = 0
    for onset, channel, pitch, velocity in sent:
        match = [n for n in unused if n[1:] == (channel, pitch, velocity)]
        if not match:
            missing += 1
            continue
        best = min(match, key=lambda n: abs(n[0] - onset))
        unused.remove(best)
        worst = max(worst, abs(best[0] - onset))
    if unused:
        problems.append(f"{len(unused)} notes that were not sent")
    if missing and not xruns:
        problems.append(f"{missing} of {len(sent)} notes sent are missing")
    if missing and xruns:
        # The take's time starts at its first note, which may be one that was lost.
        print(f"{path}: {missing} notes lost in the {xruns} cycles the server missed; "
              "onsets not compared")
    else:
        if notes and abs(notes[0][0]) > 1e-6:
            problems.append(f"the first note at {notes[0][0]:.6f} s, not 0")
        if worst > TOLERANCE:
            problems.append(f"an onset {worst * 1000:.3f} ms from its sent frame")
    print(f"{path}: {len(notes)} notes, all ended: {not unended}, "
          f"largest onset error {worst * 1000:.3f} ms" + ("; " + "; ".join(problems) if problems else ""))
    return not problems


def main():
    args = sys.argv[1:]
    xruns = 0
    if args[:1] == ["--xruns"] and len(args) > 1:
        xruns, args = int(args[1]), args[2:]
    if len(args) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    sent = sent_notes(args[0], float(args[1]))
    if not sent:
        print("nothing was sent", file=sys.stderr)
        return 1
    results = [check(path, sent, xruns) for path in args[2:]]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares what jack_midi_dump received with what was due.

  jack-timing.py RECORD.txt DUMP.txt RATE PERIOD [XRUNS]

RECORD.txt: the recording device's lines of the same stretch ("due_ms sent_ms status
data1 data2", hex bytes); DUMP.txt: `jack_midi_dump -a` lines ("FRAME: bytes ...").
Active sensing fillers are left out of both. Exits 1 unless every message arrived once
and in order, or when every message sits on its cycle's first frame (no frame placement
at all). XRUNS, the count of xrun reports of the server: when not 0, fewer messages
that arrived in order and are all due ones pass with a line that says so. Prints one line: the counts, and each arrival frame against its due time after
a least-squares line (which takes out the offset between the clocks and the server
clock's rate): the median, 99th percentile and largest error in milliseconds.
"""
import sys


def messages_due(path):
    due = []
    for line in open(path):
        fields = line.split()
        if len(fields) < 5 or fields[2] == "fe":
            continue
        due.append((float(fields[0]), normalised(fields[2:5])))
    return due


def messages_arrived(path):
    arrived = []
    for line in open(path):
        frame, _, rest = line.partition(":")
        fields = rest.split()
        if not frame.strip().isdigit() or not fields or fields[0] == "fe":
            continue
        arrived.append((int(frame), normalised(fields[:3])))
    return arrived


def normalised(fields):
    # Two-byte messages (program change, channel pressure) have no third byte.
    status = fields[0].lower()
    data = [f.lower() for f in fields[1:3] if all(c in "0123456789abcdef" for c in f.lower())]
    if status[0] in "cd":
        data = data[:1]
    return " ".join([status] + data)


def in_order_subset(due, arrived):
    """Every arrived message is a due one, in the order they were due."""
    rest = iter(m for _, m in due)
    return all(any(m == d for d in rest) for _, m in arrived)


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    due = messages_due(sys.argv[1])
    arrived = messages_arrived(sys.argv[2])
    rate, period = float(sys.argv[3]), int(sys.argv[4])
    xruns = int(sys.argv[5]) if len(sys.argv) == 6 else 0
    if len(due) < 100:
        print(f"FAIL: only {len(due)} messages due")
        return 1
    if xruns and len(arrived) < len(due) and in_order_subset(due, arrived):
        print(f"{len(arrived)} messages arrived of {len(due)} due, in order and nothing else: "
              f"the JACK server reported xruns ({xruns} lines), so the dump missed cycles; "
              "not counted as a failure")
        return 0
    if [m for _, m in due] != [m for _, m in arrived]:
        for i, (d, a) in enumerate(zip(due, arrived)):
            if d[1] != a[1]:
                print(f"first difference at message {i}: due {d[1]}, arrived {a[1]}")
                break
        print(f"FAIL: {len(arrived)} messages arrived of {len(due)} due, or in another order")
        return 1

    xs = [d for d, _ in due]
    ys = [f * 1000.0 / rate for f, _ in arrived]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    errors = sorted(abs(y - (my + slope * (x - mx))) for x, y in zip(xs, ys))
    p50 = errors[(n - 1) // 2]
    p99 = errors[min(n - 1, (n * 99 + 99) // 100 - 1)]
    first = sum(1 for f, _ in arrived if f % period == 0)
    print(f"{n} of {n} messages arrived in order; |arrival - fitted due|: median {p50:.3f} ms, "
          f"99th percentile {p99:.3f} ms, max {errors[-1]:.3f} ms; rate {slope:.6f}; "
          f"{first} on a cycle's first frame")
    if first == n:
        print("FAIL: every message on its cycle's first frame")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

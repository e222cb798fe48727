#!/usr/bin/env python3
"""Writes a jack-send script of a MIDI flood.

  flood.py RATE SECONDS

First a stray data byte and a note-on cut short, then RATE messages a second for
SECONDS at 48,000 frames a second: notes, each a note-on and its note-off, rising
through five octaves over and over.
"""
import sys


def main():
    rate, seconds = int(sys.argv[1]), float(sys.argv[2])
    lines = ["0 3c", "0 90 3c"]
    for i in range(int(rate * seconds)):
        frame = i * 48000 // rate
        pitch = 36 + (i // 2) % 60
        lines.append(f"{frame} 90 {pitch:02x} 40" if i % 2 == 0 else f"{frame} 80 {pitch:02x} 00")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Times `orvanel-tool export` of a song of SECONDS (default 60) at 1280x720, 60 frames a
# second, and of one LONGER times as long (default 10), against encoding the same frames
# alone: the exported video decoded to RGBA and piped into ffmpeg's libx264 and AAC
# encoders with the export's settings (preset veryfast, crf 20, yuv420p, at most 4
# threads, 192 kb/s), side by side in one run. Prints wall seconds, the ratio and peak memory (max RSS) of each;
# the export's peak should not grow with the song's length. Other work on the machine
# slows the export (drawing, reading back) more than the encoder alone, so each line
# ends with the load average. The songs are written here:
# a melody over chords and a bass, four notes a beat.
#
#   bash scripts/bench-export.sh [BUILD_DIR] [SECONDS] [DISPLAY] [LONGER]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
display=${3:-0}
longer=${4:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$seconds" "$longer" <<'PY'
import struct, sys
work, seconds, longer = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])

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
song(f"{work}/long.mid", longer * seconds)
PY

python3 - "$build/orvanel-tool" "$work" "$display" <<'PY'
import os, subprocess, sys, time

tool, work, display = sys.argv[1], sys.argv[2], sys.argv[3]

def run(argv, stdin=None):
    """Wall seconds and peak resident kilobytes of one process (reading stdin)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    if stdin is not None:
        stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return time.perf_counter() - start, usage.ru_maxrss

for name in ("one", "long"):
    song, video = f"{work}/{name}.mid", f"{work}/{name}.mp4"
    wall, peak = run([tool, "export", song, "--out", video, "--display", display,
                      "--size", "1280x720", "--fps", "60"])
    # The same frames, decoded ahead in a process of their own, encoded alone.
    decoder = subprocess.Popen(["ffmpeg", "-v", "error", "-i", video, "-f", "rawvideo",
                                "-pix_fmt", "rgba", "pipe:1"], stdout=subprocess.PIPE)
    alone, alonePeak = run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                            "rgba", "-s", "1280x720", "-r", "60", "-i", "pipe:0", "-i", video,
                            "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-threads", str(min(os.cpu_count(), 4)), "-preset",
                            "veryfast", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac",
                            "-b:a", "192k", f"{work}/alone.mp4"], stdin=decoder.stdout)
    decoder.wait()
    length = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                                   "format=duration", "-of", "csv=p=0", video],
                                  capture_output=True, text=True).stdout)
    print(f"{name}: {length:.1f} s of video at 1280x720, 60 fps, display {display}: "
          f"export {wall:.2f} s, peak {peak / 1024:.0f} MiB; encoding alone {alone:.2f} s, "
          f"peak {alonePeak / 1024:.0f} MiB; export / alone {wall / alone:.2f} "
          f"(target 1.5 or less, peak 250 MiB or less); load average "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
PY

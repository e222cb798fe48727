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

songs="$(dirname "$0")/lib/songs.py"
python3 "$songs" chords "$work/one.mid" "$seconds"
python3 "$songs" chords "$work/long.mid" "$(awk -v a="$seconds" -v b="$longer" 'BEGIN { print a * b }')"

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

#!/usr/bin/env bash
# Times `orvanel-tool play SONG --wav` (offline rendering) against fluidsynth's own fast
# render of the same song with the same soundfont (`fluidsynth -ni -F`), the two
# alternating over several runs so a drifting machine moves both. Prints the median
# wall seconds and peak memory of each and their ratios, the loudness per second of
# the two files against each other, and the length of our tail past the song's end.
# fluidsynth (the program, package fluidsynth) is needed for this measurement only.
#
#   bash scripts/bench-wav.sh [BUILD_DIR] [RUNS] [SONG]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
song=${3:-$build/demo.mid}
command -v fluidsynth > /dev/null || { echo "fluidsynth is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/sounds/sf2/default-GM.sf2
[ -f "$font" ] || { echo "no $font"; exit 1; }

python3 - "$build/orvanel-tool" "$song" "$font" "$work" "$runs" <<'PY'
import math, os, statistics, struct, subprocess, sys, time, wave

tool, song, font, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
ours_wav = os.path.join(work, "ours.wav")
theirs_wav = os.path.join(work, "fluidsynth.wav")

def run(argv):
    """Wall seconds and peak resident kilobytes of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return wall, usage.ru_maxrss

ours, theirs = [], []
for _ in range(runs):
    ours.append(run([tool, "play", song, "--wav", ours_wav]))
    theirs.append(run(["fluidsynth", "-ni", "-F", theirs_wav, font, song]))

def median(pairs, i):
    return statistics.median(p[i] for p in pairs)

def loudness(path):
    """dBFS of each whole second (both channels), and the length in seconds."""
    with wave.open(path) as w:
        rate, n = w.getframerate(), w.getnframes()
        data = w.readframes(n)
    samples = struct.unpack(f"<{len(data) // 2}h", data)
    per = []
    step = rate * 2
    for i in range(0, len(samples) - step + 1, step):
        block = samples[i:i + step]
        rms = math.sqrt(sum(s * s for s in block) / len(block)) / 32768.0
        per.append(20 * math.log10(rms) if rms > 0 else -200.0)
    return per, n / rate

a, la = loudness(ours_wav)
b, lb = loudness(theirs_wav)
diffs = [abs(x - y) for x, y in zip(a, b) if x > -60 and y > -60]
ow, tw = median(ours, 0), median(theirs, 0)
om, tm = median(ours, 1), median(theirs, 1)
print(f"runs: {runs} each, alternating; song {os.path.basename(song)}; soundfont {font}")
print(f"wall:   orvanel-tool {ow:.3f} s, fluidsynth {tw:.3f} s, ratio {ow / tw:.2f}")
print(f"memory: orvanel-tool {om / 1024:.1f} MB, fluidsynth {tm / 1024:.1f} MB, ratio {om / tm:.2f}")
print(f"length: orvanel-tool {la:.2f} s, fluidsynth {lb:.2f} s")
print(f"loudness per second over {len(diffs)} common seconds: max difference {max(diffs):.2f} dB, "
      f"mean {statistics.mean(diffs):.2f} dB")
PY

#!/usr/bin/env bash
# Times loading a dense song (1,000,000 notes on 16 tracks, about 2,000,000 events)
# with `orvanel-tool info`, with and without the dumps, against midicsv converting the
# same file, side by side in one run (the two alternate, so a drifting machine moves
# both). Prints the median wall seconds, the ratio and the load's peak memory.
#
#   bash scripts/bench-load.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench-load" --write-dense "$work/dense.mid"
mkdir "$work/dumps"

python3 - "$build/orvanel-tool" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time

tool, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
song = os.path.join(work, "dense.mid")

def run(argv, output):
    """Wall seconds and peak resident kilobytes of one run."""
    with open(output, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return wall, usage.ru_maxrss

commands = {
    "load": [tool, "info", song],
    "load+dumps": [tool, "info", "--dumps", os.path.join(work, "dumps"), song],
    "midicsv": ["midicsv", song],
}
times = {name: [] for name in commands}
peak = {name: 0 for name in commands}
for name, argv in commands.items():  # one warm-up each
    run(argv, os.path.join(work, "out"))
for _ in range(runs):
    for name, argv in commands.items():
        wall, rss = run(argv, os.path.join(work, "out"))
        times[name].append(wall)
        peak[name] = max(peak[name], rss)

events = 2000002
median = {name: statistics.median(values) for name, values in times.items()}
for name in commands:
    print(f"{name:12s} median {median[name]:.3f} s  (min {min(times[name]):.3f}, "
          f"max {max(times[name]):.3f})  peak {peak[name] / 1024:.1f} MiB")
print(f"load / midicsv        {median['load'] / median['midicsv']:.2f}   (target 0.50 or less)")
print(f"load+dumps / midicsv  {median['load+dumps'] / median['midicsv']:.2f}   (target 2.00 or less)")
print(f"load peak per event   {peak['load'] * 1024 / events:.1f} bytes   (target 120 or less)")
PY

#!/usr/bin/env bash
# Times the player's first picture of a dense song (1,000,000 notes, from bench-load)
# in the real window under Xvfb: from the start of the process to its first buffer swap,
# counted by a preloaded shim (SWAPCOUNT, built from swapcount.c), for each display
# type given (default 0 3 9 10), RUNS times each; prints the median and the worst.
# BUSY=1 runs it beside one busy loop per processor (nproc), started and ended here.
#
#   [BUSY=1] SWAPCOUNT=path/swapcount.so bash scripts/bench-first-picture.sh [BUILD_DIR] [RUNS] [TYPES...]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
shift 2 || true
types=${*:-0 3 9 10}
. "$(dirname "$0")/lib/dense-window.sh"

PYTHONPATH="$(dirname "$0")/lib" python3 - "$build/orvanel" "$work" "$runs" "$SWAPCOUNT" $types <<'PY'
import os, statistics, subprocess, sys, time
from player_home import player_home

player, work, runs, shim = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
types = [int(t) for t in sys.argv[5:]]
song = os.path.join(work, "dense.mid")

def first_picture(display):
    """Seconds from the start of the process to its first buffer swap."""
    home, log, env = player_home(work, display, shim)
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    child = subprocess.Popen([player, song], env=env, cwd=home,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    first = None
    while first is None and time.monotonic() < deadline:
        if os.path.exists(log):
            with open(log) as f:
                line = f.readline()
            if line.endswith("\n"):
                first = int(line.split()[1])
        time.sleep(0.005)
    child.kill()
    child.wait()
    if first is None:
        sys.exit(f"display {display}: no picture within 60 s")
    return (first - start) / 1e9

for display in types:
    first_picture(display)  # warm-up: the song and the libraries in the page cache
    seconds = [first_picture(display) for _ in range(runs)]
    print(f"display {display:2d}: first picture median {statistics.median(seconds):.3f} s, "
          f"worst {max(seconds):.3f} s, best {min(seconds):.3f} s over {runs} runs")
PY

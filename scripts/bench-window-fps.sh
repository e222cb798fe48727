#!/usr/bin/env bash
# Measures the player's frame rate in the real window under Xvfb while it plays a dense
# song (1,000,000 notes, from bench-load): the player starts on the song, Space starts
# playback, and the buffer swaps counted by a preloaded shim (SWAPCOUNT, built from
# swapcount.c) over PLAY_SECONDS of playing, after a second of warm-up, are the frames shown.
# For each display type given (default 0 3 9 10), RUNS times each; prints the median,
# the worst and the best. BUSY=1 runs one busy loop per processor beside it.
#
#   SWAPCOUNT=path/swapcount.so [BUSY=1] [PLAY_SECONDS=3] \
#       bash scripts/bench-window-fps.sh [BUILD_DIR] [RUNS] [TYPES...]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
shift 2 || true
types=${*:-0 3 9 10}
seconds=${PLAY_SECONDS:-3}
command -v xdotool > /dev/null || {
    echo "xdotool is not installed"
    exit 1
}
. "$(dirname "$0")/lib/dense-window.sh"

PYTHONPATH="$(dirname "$0")/lib" python3 - "$build/orvanel" "$work" "$runs" "$SWAPCOUNT" "$seconds" $types <<'PY'
import os, statistics, subprocess, sys, time
from player_home import player_home

player, work, runs, shim = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
seconds = float(sys.argv[5])
types = [int(t) for t in sys.argv[6:]]
song = os.path.join(work, "dense.mid")
WARMUP = 1.0
counters = set()  # glx or egl: which swap call the window shows its frames with

def swaps(log):
    """The swap times logged so far, in seconds on the monotonic clock."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [int(line.split()[1]) / 1e9 for line in f if line.endswith("\n")]

def wait_for(condition, what, child, output, limit=60):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        if child.poll() is not None:
            break
        time.sleep(0.02)
    status = child.poll()
    ended = f"the player ended with status {status}" if status is not None else f"within {limit} s"
    with open(output, errors="replace") as f:
        tail = "".join(f.readlines()[-20:])
    sys.exit(f"{what}: {ended}\n{tail}")

def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()

def frame_rate(display):
    """Buffer swaps a second over `seconds` of playing, after the warm-up."""
    home, log, env = player_home(work, display, shim)
    output = os.path.join(home, "out.txt")
    with open(output, "w") as out:
        child = subprocess.Popen([player, song], env=env, cwd=home, stdout=out,
                                 stderr=subprocess.STDOUT)
    try:
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", str(child.pid),
                                          "--name", "^Orvanel Player -- "),
                          f"display {display}: no main window", child, output)[0]
        wait_for(lambda: swaps(log), f"display {display}: no picture", child, output)
        # Idle, the window swaps only when it is repainted; playing, about every 10 ms.
        xdotool("windowfocus", "--sync", window)
        before = len(swaps(log))
        xdotool("key", "space")
        started = wait_for(lambda: (s := swaps(log)) and len(s) >= before + 10 and s[before],
                           f"display {display}: no frames while playing", child, output)
        begin = started + WARMUP
        end = begin + seconds
        time.sleep(max(0.0, end - time.monotonic()) + 0.05)
        shown = [t for t in swaps(log) if begin <= t < end]
        with open(log) as f:
            counters.update(line.split()[0] for line in f)
    finally:
        child.kill()
        child.wait()
    return len(shown) / seconds

for display in types:
    rates = [frame_rate(display) for _ in range(runs)]
    print(f"display {display:2d}: {statistics.median(rates):.1f} frames/s median, "
          f"worst {min(rates):.1f}, best {max(rates):.1f} over {runs} runs of {seconds:g} s "
          f"({'/'.join(sorted(counters))} swaps)")
PY

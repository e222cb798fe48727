#!/usr/bin/env bash
# Measures the frame placement of JACK output: runs tests/e2e/jack-out.sh (20 s of the
# demo song to jack_midi_dump, with a 256- and a 1024-frame period, each arrival frame
# against its due time after a linear fit) RUNS times, with BUSY busy loops running
# beside it (at nice 19, so the machine's other work keeps its share). Prints each run's
# line per period and any xruns the player logged. jackd2 runs its server with real-time
# scheduling where it may.
#
#   bash scripts/bench-jack.sh [BUILD_DIR] [RUNS] [BUSY]
set -euo pipefail
build=${1:-build}
runs=${2:-2}
busy=${3:-15}
here=$(cd "$(dirname "$0")/.." && pwd)
pids=()
trap 'kill "${pids[@]}" 2> /dev/null || true' EXIT
for ((i = 0; i < busy; i++)); do
    nice -n 19 bash -c 'while :; do :; done' &
    pids+=($!)
done
for ((run = 1; run <= runs; run++)); do
    echo "run $run of $runs, $busy busy loops:"
    bash "$here/tests/e2e/jack-out.sh" "$build" "$here" | grep -E "^jack-out|xruns"
done

#!/usr/bin/env bash
# Times a flood of MIDI input: 100,000 messages a second for SECONDS (default 5) from a
# JACK source (tests/e2e's jack-send), into `orvanel-tool record` and into the player's
# Live Play under Xvfb. Prints, for each, the messages sent, taken in and dropped, the
# notes recorded and the peak memory; for the player also the frames it painted during
# the take (a second and the longest wait between two).
#
# Usage: scripts/bench-flood.sh BUILD_DIR [SECONDS]
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
SECONDS_OF_FLOOD=${2:-5}
PLAYER="$BUILD/orvanel"
TOOL="$BUILD/orvanel-tool"
LIB="$(cd "$(dirname "$0")/../tests/e2e/lib" && pwd)"
. "$LIB/common.sh"
. "$LIB/jack.sh"
e2eStart
e2eAtExit 'kill $(jobs -p) 2> /dev/null; jackStop'
jackStart "$WORK/jackd.log"
python3 "$LIB/flood.py" 100000 "$SECONDS_OF_FLOOD" > flood.txt
sentAll() { [ -s "$1" ]; }
liveLine() { grep -o "Live Play: [0-9]* messages in .*" "$1" | tail -1; }
xrunsIn() {
    sed -n 's/.*JACK: \([0-9]*\) xruns in the last second.*/\1/p' "$1" | awk '{n += $1} END {print n + 0}'
}
droppedIn() {
    sed -n 's/.*MIDI input: \([0-9]*\) messages dropped.*/\1/p' "$1" | awk '{n += $1} END {print n + 0}'
}

# The tool.
"$BUILD/jack-send" flood flood.txt sent-tool.txt &
jackWaitPort flood:out
/usr/bin/time -f "%M" -o tool.rss "$TOOL" record --device flood:out --out flood.mid --log \
    > /dev/null 2> tool.err &
tool=$!
E2E_DEADLINE=120 waitUntil sentAll sent-tool.txt || fail "jack-send did not send the flood"
kill -INT "$(pgrep -P "$tool" -x orvanel-tool || echo "$tool")"
wait "$tool" || true
echo "tool:   $(tail -1 sent-tool.txt); $(liveLine tool.err); dropped $(droppedIn tool.err);" \
    "$(xrunsIn tool.err) cycles missed;" \
    "$(grep -o '[0-9]* notes ([0-9.]* s)' tool.err | tail -1); peak memory $(($(cat tool.rss) / 1024)) MB"

# The player.
"$BUILD/jack-send" flood2 flood.txt sent-player.txt --on-signal &
sender=$!
jackWaitPort flood2:out
mkdir -p "$(dirname "$KIVCFG")"
printf 'midiManager.inDevice tString flood2:out\n' > "$KIVCFG"
startPlayer "^Orvanel Player"
keys alt+f Left Left Up Return # MIDI > Live Play
kill -USR1 "$sender"
E2E_DEADLINE=120 waitUntil sentAll sent-player.txt || fail "jack-send did not send the flood"
capture flood-end
focusMain
xdotool key space
settledShot take
rss=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$PID/status")
keys alt+f x
SAVE=$(waitWindow "^Save changes\?$") || fail "Exit did not ask to save the take"
xdotool mousemove --window "$SAVE" 142 70 click 1 # "Discard"
finish
echo "player: $(tail -1 sent-player.txt); $(liveLine "$KIVLOG"); dropped $(droppedIn "$KIVLOG");" \
    "$(xrunsIn "$KIVLOG") cycles missed; peak memory $rss MB"

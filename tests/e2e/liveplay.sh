#!/usr/bin/env bash
# Live play through the real player under Xvfb with a scripted MIDI input device (a named
# pipe the script writes "status data1 data2" lines into): MIDI > Live Play, keys pressed
# and released appear in the piano roll as they are played, pausing keeps the picture,
# and back in command mode the recorded notes are a song that can be paged through.
#
# Usage: liveplay.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"

if [ -z "${ORVANEL_E2E_UNDER_X:-}" ]; then
    for tool in xvfb-run xdotool import compare; do
        command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
    ORVANEL_E2E_UNDER_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

WORK=$(mktemp -d)
PID=""
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2> /dev/null || true
    exec 3>&- 2> /dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"

fail() {
    echo "FAIL: $*"
    [ -f out.txt ] && { echo "--- player output"; tail -20 out.txt; }
    [ -f kivlog.txt ] && { echo "--- kivlog.txt"; tail -20 kivlog.txt; }
    exit 1
}

waitWindow() {
    local id=""
    for _ in $(seq 1 50); do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

shot() {
    sleep 0.4
    import -window "$MAIN" "$1.png"
}

differ() {
    compare -metric AE "$1.png" "$2.png" null: 2>&1 || true
}

changed() { local n; n=$(differ "$1" "$2"); [ "${n%%.*}" -gt 0 ]; }

# MIDI is the menu before Help: from File, two to the left (View's first item is a
# submenu, which Right would open). Live Play is its last item, Play/Pause the one above;
# Up skips greyed items (Live Play while it runs).
midiMenu() {
    xdotool key alt+f
    sleep 0.3
    for key in Left Left "$@" Return; do
        xdotool key "$key"
        sleep 0.3
    done
}

# A message from the scripted keyboard.
midi() { echo "$*" >&3; }

mkfifo keys.fifo
exec 3<> keys.fifo
# The scripted input is chosen by name, whatever ports the machine has.
printf 'midiManager.inDevice tString Scripted Input\n' > kivcfg.txt

ORVANEL_MIDI_INPUT_FIFO="$WORK/keys.fifo" "$PLAYER" > out.txt 2>&1 &
PID=$!
MAIN=$(waitWindow "^Orvanel Player") || fail "the main window did not open"
sleep 1
xdotool windowfocus --sync "$MAIN" 2> /dev/null || true

shot empty
midiMenu Up
sleep 0.5
shot live
midi 90 3c 64 # middle C
midi 90 43 50 # G
sleep 1.0
shot held
changed live held || fail "the pressed keys did not appear"
midi 80 3c 00
midi 90 43 00 # a note-on of velocity 0 releases too
sleep 1.0
shot released
changed held released || fail "the picture stood still after the release"

midiMenu Up # Play/Pause: live play pauses
shot paused
sleep 1.0
shot stillPaused
[ "$(differ paused stillPaused)" = "0" ] || fail "the paused picture moved"

midiMenu Up Up # Play/Pause from the pause: command mode
sleep 0.5
xdotool key Home
shot home
changed empty home || fail "the recorded notes are not in the song"
grep -q "ERROR: KivData::addRealTime" kivlog.txt 2> /dev/null && fail "recording errors"

xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 1 25); do
    kill -0 "$PID" 2> /dev/null || break
    sleep 0.2
done
echo "PASS"

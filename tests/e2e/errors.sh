#!/usr/bin/env bash
# Mistakes a new user makes, with the real player under Xvfb: bad song files named on the
# command line and chosen in File > Open each bring up a message box (the player stays,
# and a failed Open keeps the song that was there), Live Play without a MIDI input says
# why and keeps the song, and Space at the end of a song plays it again.
# With E2E_SHOTS=DIR the screenshots of the message boxes are kept in DIR.
#
# Usage: errors.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare
cp "$BUILD/demo.mid" song.mid
MID="$WORK/song.mid"

# The bad files: a text file renamed .mid, an empty file, a folder, a missing file, a
# name of another kind, garbage .kivx and .kivdat, a MIDI file cut inside its header (one
# cut inside a track opens with what it holds).
printf 'just some text\n' > text.mid
: > empty.mid
mkdir folder.mid
printf 'not a song\n' > notes.txt
printf 'garbage here\n' > garbage.kivx
printf 'garbage here\n' > garbage.kivdat
head -c 10 song.mid > cut.mid
BAD=(text.mid empty.mid folder.mid missing.mid notes.txt garbage.kivx garbage.kivdat cut.mid)

title() { xdotool getwindowname "$MAIN"; }
titleIs() { [ "$(title)" = "$1" ]; }
# The message box has the program's name as its caption, as the main window has without
# a song: a box is up when a second window of that name shows.
boxes() { xdotool search --onlyvisible --name '^Orvanel Player$' 2> /dev/null | wc -l; }
boxShown() { [ "$(boxes)" -ge "$1" ]; }
# Waits for the box over a window named $1 exactly, keeps a picture of the screen as
# $2.png, and presses OK.
answerBox() {
    local before=0
    [ "$1" = "Orvanel Player" ] && before=1
    waitUntil boxShown $((before + 1)) || fail "no message box for $2"
    settledShot "$2" root
    if [ -n "${E2E_SHOTS:-}" ]; then mkdir -p "$E2E_SHOTS" && cp "$2.png" "$E2E_SHOTS/"; fi
    local box
    box=$(xdotool search --onlyvisible --name '^Orvanel Player$' 2> /dev/null | grep -vx "$MAIN" |
        tail -1)
    xdotool windowfocus --sync "$box" 2> /dev/null || true
    xdotool key Return
    waitUntil boxGone "$before" || fail "the message box for $2 stayed"
}
boxGone() { [ "$(boxes)" -le "$1" ]; }
menuExit() {
    focusMain
    keys alt+f x
    finish 0
}

# --- each bad file from the command line: a box, then the empty window
for bad in "${BAD[@]}"; do
    startPlayer "^Orvanel Player" "$WORK/$bad"
    answerBox "Orvanel Player" "cmdline-$bad"
    kill -0 "$PID" 2> /dev/null || fail "the player ended after $bad"
    menuExit
    grep -q "ERROR: unable to load $WORK/$bad" "$KIVLOG" || fail "$bad: no 'unable to load'"
done

# --- each bad file from File > Open, over a loaded song that stays (the dialog itself
# opens a folder and refuses a missing name)
startPlayer "^Orvanel Player" "$MID"
waitUntil titleIs "Orvanel Player -- $MID" || fail "the song did not open"
for bad in "${BAD[@]}"; do
    [ "$bad" = folder.mid ] || [ "$bad" = missing.mid ] && continue
    focusMain
    keys alt+f o
    answerFileDialog "^Open KIV or MIDI file$" "$WORK/$bad"
    answerBox "Orvanel Player -- $MID" "open-$bad"
    waitUntil titleIs "Orvanel Player -- $MID" || fail "after $bad the title is '$(title)'"
done

# --- MIDI > Live Play on a machine without MIDI input: a box, and the song stays
settledShot song
focusMain
keys alt+f Left Left Up Return
answerBox "Orvanel Player -- $MID" "liveplay-without-input"
sameShot song afterLive "Live Play without input"

# --- Space at the end plays the song again from its start
focusMain
keys End
changedShot song atEnd "End"
keys space
waitChange atEnd playing "Space at the end"
keys space # stops
menuExit
! grep -q "startMidiOutFeed() failed" "$KIVLOG" || fail "Space at the end failed to play"
grep -q "Live Play: no MIDI input device is open" "$KIVLOG" || fail "Live Play was not refused"
echo ok

#!/usr/bin/env bash
# The part displays in the real player under Xvfb on the demo song: each of "... part
# sequence (LINES)", "... part motion (BALLS)" and "... part trajectory (WEDGES)" chosen
# from View > "Display type ..." draws a picture that moves while the song plays; and the
# pointer on a disc of the part sequence finds its note, which the piano roll then
# outlines.
#
# Usage: part-displays.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
SONG="$BUILD/demo.mid"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare convert

# View > "Display type ..." > the entry of a type, through the View menu's mnemonic;
# waits for the picture of another display.
chooseDisplay() {
    local i
    settledShot .beforeDisplay
    keys alt+v Right
    for ((i = 0; i < $1; i++)); do
        keys Down
    done
    keys Return
    waitChange .beforeDisplay .display "display type $1"
}

# Pixels of a screenshot's box brighter than 60% in every channel: the white outline
# (smoothed, so not quite white), not the part colours or the grey now line.
whitePixels() {
    convert "$1.png" -crop "$2" +repage -fx "min(min(r,g),b)>0.6" \
        -format "%[fx:round(mean*w*h)]" info:
}

startPlayer "^Orvanel Player -- " "$SONG"
# View > "Labels" (its mnemonic l) off: the pixels below are the marks' alone.
keys alt+v l
sleep 0.3

# At the start the song's first and highest note (pitch 76 at 0 s) stands on the
# now line in the middle, the topmost disc there; the pointer goes to the disc's centre,
# on the note's row.
chooseDisplay 9
settledShot lines
read -r width height <<< "$(convert lines.png -format "%w %h" info:)"
x=$((width / 2 + 3))
read -r top bottom <<< "$(convert lines.png -crop "1x$((height - 30))+$x+24" +repage \
    -threshold 10% txt:- | awk -F'[,:]' '
        /#FFFFFF/ { if (!top) top = $2; if (!end) bottom = $2; next }
        top { end = 1 }
        END { print top, bottom }')"
[ -n "$bottom" ] || fail "no disc on the now line"
y=$((24 + (top + bottom) / 2))
xdotool mousemove --window "$MAIN" "$x" "$y"
chooseDisplay 0
box="80x30+$((x - 46))+$((y - 15))"
outlined() {
    capture outlined
    onNote=$(whitePixels outlined "$box")
    [ "$onNote" -ge 20 ]
}
waitUntil outlined || fail "no outline on the note under the pointer ($onNote pixels)"
xdotool mousemove --window "$MAIN" 100 $((height / 2))
outlineGone() {
    capture away
    away=$(whitePixels away "$box")
    [ "$away" -lt 5 ]
}
waitUntil outlineGone || fail "the outline stayed after the pointer left ($away pixels)"

for type in 9 10 11; do
    chooseDisplay "$type"
    settledShot "still-$type"
    colours=$(convert "still-$type.png" -format %k info:)
    [ "$colours" -ge 8 ] || fail "display $type shows only $colours colours"
    keys space
    waitChange "still-$type" "play-$type-a" "playing display $type"
    waitChange "play-$type-a" "play-$type-b" "display $type while playing"
    # A typed character stops playback (a click would seek and play on).
    keys q
    settledShot "stopped-$type"
done

keys alt+f x
finish 0
echo "PASS"

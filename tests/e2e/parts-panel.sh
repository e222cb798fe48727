#!/usr/bin/env bash
# View > "Parts" in the real player under Xvfb on the demo song: the dock lists the four
# parts with notes beside the picture; ticking a part's Mute box fades that part's notes
# in the picture (the others keep their colours) and marks the song changed, and
# clearing it brings the picture back.
#
# Usage: parts-panel.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
SONG="$BUILD/demo.mid"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare convert identify

# The check boxes of the picture's right third, "x y" each, top to bottom: squares of
# 14 pixels a side drawn darker than the table's white (the colour swatches are found
# too, left of them), whose corner has white to its left and above.
checkBoxes() {
    local width left
    width=$(identify -format %w "$1.png")
    left=$((width * 2 / 3))
    convert "$1.png" -crop "$((width - left))x+$left+0" +repage -colorspace gray txt:- |
        awk -v left="$left" -F'[,: ()]+' 'NR > 1 { if ($4 < 210) dark[$1, $2] = 1 }
        END {
            for (k in dark) {
                split(k, p, SUBSEP); x = p[1]; y = p[2]
                if ((x - 1, y) in dark || (x, y - 1) in dark) continue
                ok = 1
                for (i = 1; i < 14 && ok; i++)
                    ok = (x + i, y) in dark && (x, y + i) in dark &&
                         (x + i, y + 13) in dark && (x + 13, y + i) in dark
                if (ok) print x + 7 + left, y + 7
            }
        }' | sort -n -k2 -k1
}

# The part rows' Mute boxes: of each row's marks (swatch, Mute, Solo), the one before last.
muteBoxes() {
    checkBoxes "$1" | awk '
        function flush() { if (n >= 3) print xs[n - 1], y0 }
        { if (n && ($2 - y0 > 3)) { flush(); n = 0 } if (!n) y0 = $2; xs[++n] = $1 }
        END { if (n) flush() }'
}

# Pixels of screenshot $1 inside box $2 in colour $3 (within a few levels).
pixelsOf() {
    convert "$1.png" -crop "$2" +repage -fuzz 2% -fill black +opaque "$3" \
        -fill white -opaque "$3" -format "%[fx:round(mean*w*h)]" info:
}
# The off colours of parts 1 and 2 (flute and strings) in colouring by part, and the
# flute's faded to 30 % over the black background.
FLUTE="rgb(128,118,89)"
STRINGS="rgb(89,128,99)"
FADED_FLUTE="rgb(38,35,27)"

startPlayer "^Orvanel Player -- " "$SONG"
settledShot before
keys alt+v p
changedShot before panel "View > Parts"
mapfile -t mutes < <(muteBoxes panel)
[ "${#mutes[@]}" -eq 4 ] || fail "the panel shows ${#mutes[@]} parts' Mute boxes, expected 4"
read -r width height <<< "$(identify -format "%w %h" panel.png)"
picture="$((width / 2))x$((height - 100))+40+40"
flute=$(pixelsOf panel "$picture" "$FLUTE")
strings=$(pixelsOf panel "$picture" "$STRINGS")
[ "$flute" -gt 100 ] && [ "$strings" -gt 100 ] ||
    fail "the picture shows $flute flute and $strings strings pixels"

read -r x y <<< "${mutes[0]}"
xdotool mousemove --window "$MAIN" "$x" "$y" click 1
changedShot panel muted "Mute of part 1"
[ "$(muteBoxes muted | wc -l)" -eq 4 ] || fail "the rows changed on Mute"
grep -q '\*' <<< "$(xdotool getwindowname "$MAIN")" || fail "the song is not marked changed"
[ "$(pixelsOf muted "$picture" "$FLUTE")" -eq 0 ] || fail "part 1 still drawn in its colour"
[ "$(pixelsOf muted "$picture" "$FADED_FLUTE")" -gt 100 ] || fail "part 1 not drawn faded"
[ "$(pixelsOf muted "$picture" "$STRINGS")" -eq "$strings" ] || fail "part 2 changed colour"
xdotool mousemove --window "$MAIN" "$x" "$y" click 1
changedShot muted unmuted "clearing Mute of part 1"
[ "$(differ panel unmuted)" = "0" ] || fail "clearing Mute did not bring the picture back"

# SIGTERM ends the player as File > Exit does, without asking to save the change.
kill -TERM "$PID"
finish 0
echo "PASS"

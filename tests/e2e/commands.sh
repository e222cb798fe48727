#!/usr/bin/env bash
# The file commands and the colour dialog of the real player under Xvfb, driven through
# the real dialogs as a user would: File > Open a .mid (typing its path into the file
# dialog), Ctrl+S offering Save As, "Adjust color" from the context menu of a note, a
# click in the square and the hue bar dragged, OK; Close asks "Save changes?" (Cancel
# keeps the song); File > Save As writes a .kivx; Close, then Ctrl+O reopens it with the
# new colour. Then the keyboard commands and the on-screen keyboard menu: "t", "p",
# space, View > "MIDI keyboard menu" and clicks on its keys. Last, "Save changes?" before
# Open saves with its default button, and before Close drops the change with "Discard".
#
# Usage: commands.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
PLAYER="$BUILD/orvanel"
. "$(dirname "$0")/lib/common.sh"
e2eStart import compare convert
cp "$BUILD/demo.mid" song.mid
MID="$WORK/song.mid"
KIVX="$WORK/song.kivx"

title() {
    xdotool getwindowname "$MAIN"
}

titleIs() {
    [ "$(title)" = "$1" ]
}

expectTitle() {
    waitUntil titleIs "$1" || fail "title is '$(title)', expected '$1'"
}

# A screenshot of the main window with the pointer on empty space (no note outlined):
# the left half of the piano roll is empty at the start of the song. With BEFORE and
# WHAT, once the picture differs from BEFORE (WHAT changed it).
shot() {
    xdotool mousemove --window "$MAIN" 60 300
    if [ $# -gt 1 ]; then changedShot "$2" "$1" "$3"; else settledShot "$1"; fi
}

# Clicks a mouse button; waits for the context menu it opens.
menuClick() {
    local before
    before=$(openMenus)
    xdotool click "$1"
    waitUntil menusOtherThan "$before" || fail "button $1 opened no menu"
}

pixel() {
    convert "$1.png" -format "%[pixel:p{$2,$3}]" info:
}

# A point well inside a note bar right of the now line: a pixel whose neighbours four
# pixels left and right and two up and down have its colour, which is not the background
# (the colour of the empty left half).
findNote() {
    local width height background
    read -r width height <<< "$(convert "$1.png" -format '%w %h' info:)"
    background=$(convert "$1.png" -crop 1x1+60+300 +repage txt:- | awk 'NR == 2 { print $3 }')
    convert "$1.png" -crop "$((width / 2 - 40))x$((height - 120))+$((width / 2 + 20))+60" \
        +repage txt:- | awk -v ox=$((width / 2 + 20)) -v oy=60 -v bg="$background" '
        NR > 1 { split($1, p, /[,:]/); c[p[1] "," p[2]] = $3 }
        END {
            for (k in c) {
                split(k, p, ",")
                x = p[1]; y = p[2]; v = c[k]
                if (v == bg) continue
                if (c[(x - 4) "," y] != v || c[(x + 4) "," y] != v) continue
                if (c[x "," (y - 2)] != v || c[x "," (y + 2)] != v) continue
                print (x + ox), (y + oy)
                exit
            }
        }'
}

# --- open a .mid from File > Open
# Without labels: the .mid is numbered in bars, its saved .kivx (which keeps no time
# signature) in seconds, and the pictures compared below would differ there.
mkdir -p "$(dirname "$KIVCFG")"
printf 'viewManager.showLabels tBool 0\n' > "$KIVCFG"
startPlayer "^Orvanel Player"
expectTitle "Orvanel Player"
focusMain
keys alt+f o
answerFileDialog "^Open KIV or MIDI file$" "$MID"
expectTitle "Orvanel Player -- $MID"
# Ctrl+S on a song from a .mid asks for a .kivx name; Escape cancels.
keys ctrl+s
waitWindow "^Save KIV file \(\*\.kivx\)$" > /dev/null || fail "Ctrl+S did not offer Save As"
keys Escape
waitGone "^Save KIV file" || fail "Escape did not cancel Save As"
expectTitle "Orvanel Player -- $MID"
shot opened

# --- "Adjust color" on a note, a new colour, OK
read -r noteX noteY <<< "$(findNote opened)"
[ -n "${noteX:-}" ] || fail "no note found in the picture"
before=$(pixel opened "$noteX" "$noteY")
# The pointer on the note outlines it.
xdotool mousemove --window "$MAIN" "$noteX" "$noteY"
xdotool mousemove --window "$MAIN" $((noteX + 1)) "$noteY"
waitChange opened onNote "the pointer on a note"
menuClick 3
keys Down Return
DIALOG=$(waitWindow "^Adjust (OFF|ON) color for part [0-9]+$") ||
    fail "Adjust color on a note did not open the colour dialog for its part"
settledShot dialogOpened "$DIALOG"
# The square's top right: strong and bright.
xdotool mousemove --window "$DIALOG" 250 50 click 1
changedShot dialogOpened dialog "a click in the colour square" "$DIALOG"
# The hue bar's thumb (the lightest run of its row), dragged to the right.
read -r _ _ dialogWidth dialogHeight <<< "$(geometry "$DIALOG")"
barY=$((dialogHeight - 7))
thumbX=$(convert dialog.png -crop "${dialogWidth}x1+0+$barY" +repage txt:- |
    awk -v right=$((dialogWidth - 16)) '
        NR > 1 && found == "" {
            split($1, p, /[,:]/); x = p[1]
            if ($3 == "#F7F7F7" && x > 16 && x < right) { if (++n == 8) found = x } else n = 0
        }
        END { print found }')
[ -n "$thumbX" ] || fail "no thumb on the colour dialog's hue bar"
xdotool mousemove --window "$DIALOG" "$thumbX" "$barY" mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove --window "$DIALOG" $((thumbX + 40 * step)) "$barY"
done
xdotool mouseup 1
changedShot dialog dialogDragged "dragging the hue bar" "$DIALOG"
# OK sits at 22, 188 (50 x 14 dialog units).
xdotool mousemove --window "$DIALOG" 70 316 click 1
waitGone "^Adjust " || fail "OK did not close the colour dialog"
focusMain
shot edited opened "the new colour"
edited=$(pixel edited "$noteX" "$noteY")
[ "$edited" != "$before" ] || fail "the note kept its colour $before"

# --- Close asks "Save changes?"; Cancel keeps the song
keys ctrl+w
waitWindow "^Save changes\?$" > /dev/null || fail "Close of an edited song did not ask \"Save changes?\""
keys Escape
waitGone "^Save changes\?$" || fail "Cancel did not close \"Save changes?\""
# The title marks the changes still to save.
expectTitle "Orvanel Player -- $MID*"

# --- File > Save As (fifth from the end of the File menu) writes a .kivx
focusMain
keys alt+f Up Up Up Up Up Return
answerFileDialog "^Save KIV file \(\*\.kivx\)$" "$KIVX"
expectTitle "Orvanel Player -- $KIVX"
[ -s "$KIVX" ] || fail "Save As wrote no $KIVX"
head -1 "$KIVX" | grep -q "^COLOR " || fail "$KIVX does not begin with its colours"

# --- close (nothing to ask) and reopen with Ctrl+O: the colour is back
focusMain
keys ctrl+w
expectTitle "Orvanel Player"
[ -z "$(xdotool search --onlyvisible --name "^Save changes\?$" 2> /dev/null || true)" ] ||
    fail "Close of a saved song asked \"Save changes?\""
shot closed edited "Close"
[ "$(pixel closed "$noteX" "$noteY")" != "$edited" ] || fail "Close left the song in the picture"
focusMain
keys ctrl+o
answerFileDialog "^Open KIV or MIDI file$" "$KIVX"
expectTitle "Orvanel Player -- $KIVX"
xdotool mousemove --window "$MAIN" 60 300
sameShot edited reopened "reopening the saved song"
[ "$(pixel reopened "$noteX" "$noteY")" = "$edited" ] ||
    fail "the reopened song shows $(pixel reopened "$noteX" "$noteY"), not the saved $edited"
[ "$(differ edited reopened)" = "0" ] || fail "the reopened song looks different from the saved one"

# --- keyboard commands: "t" shows the song time, "p" and space play, any key stops
focusMain
keys t
shot songTime reopened "\"t\""
keys t
sameShot reopened noSongTime "\"t\" again"
still=reopened
for start in p space; do
    keys "$start"
    waitChange "$still" playing1 "$start"
    waitChange playing1 playing2 "$start"
    keys q
    shot stopped1
    shot stopped2
    [ "$(differ stopped1 stopped2)" = "0" ] || fail "a key did not stop what $start started"
    still=stopped2
done

# --- View > "MIDI keyboard menu" (its mnemonic k); its keys run commands
focusMain
keys alt+v k
# The A-sharp key of the page just opened (Play) shows its label in red.
shot strip stopped2 "View > MIDI keyboard menu"
read -r _ _ width height <<< "$(geometry "$MAIN")"
stripLeft=$((width / 2 - 265))
stripY=$((height - 20 - 80)) # the strip's top, above the scroll bar
# C sharp chooses the Goto page, then its A key goes to the song's end.
xdotool mousemove --window "$MAIN" $((stripLeft + 60)) $((stripY + 25)) click 1
shot gotoPage strip "the Goto key"
xdotool mousemove --window "$MAIN" $((stripLeft + 5 + 75 * 5 + 35)) $((stripY + 70)) click 1
shot songEnd gotoPage "the End key"

# --- "Save changes?" before Open: Save (the default button) writes the edit first
invert() { # View > "Invert light/dark" (its mnemonic i)
    focusMain
    shot beforeInvert
    keys alt+v i
    shot inverted beforeInvert "Invert light/dark"
}
cp "$KIVX" saved.kivx
invert
focusMain
keys ctrl+o
waitWindow "^Save changes\?$" > /dev/null || fail "Open of an edited song did not ask \"Save changes?\""
keys Return
waitWindow "^Open KIV or MIDI file$" > /dev/null || fail "Save did not go on to the open dialog"
keys Escape
waitGone "^Open KIV or MIDI file$" || fail "Escape did not cancel the open dialog"
expectTitle "Orvanel Player"
cmp -s "$KIVX" saved.kivx && fail "Save in \"Save changes?\" did not write the edit"
cp "$KIVX" saved.kivx

# --- and Discard drops it
focusMain
keys ctrl+o
answerFileDialog "^Open KIV or MIDI file$" "$KIVX"
expectTitle "Orvanel Player -- $KIVX"
invert
focusMain
keys ctrl+w
SAVE=$(waitWindow "^Save changes\?$") || fail "Close of an edited song did not ask \"Save changes?\""
xdotool mousemove --window "$SAVE" 142 70 click 1 # "Discard" at 70, 36 (50 x 14 units)
waitGone "^Save changes\?$" || fail "Discard did not close \"Save changes?\""
expectTitle "Orvanel Player"
cmp -s "$KIVX" saved.kivx || fail "Discard changed the saved file"

# --- File > Exit
focusMain
keys alt+f x
waitUntil playerEnded || fail "File > Exit did not end the player"
wait "$PID" || fail "the player ended with status $?"
PID=""
echo "PASS"

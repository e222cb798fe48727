#!/bin/bash
# orvanel-tool render draws a frame offscreen and writes a PNG; it exits 0 only when the
# image was written.
set -u
BUILD=$1
TOOL=$BUILD/orvanel-tool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A one-track song at 120 beats a minute: three notes of half a second, then a chord
# held for two seconds.
{
    printf 'MThd\0\0\0\6\0\0\0\1\1\xe0'
    printf 'MTrk\0\0\0\x30'
    printf '\0\x90\x3c\x64\x83\x60\x80\x3c\0\0\x90\x40\x64\x83\x60\x80\x40\0'
    printf '\0\x90\x43\x64\x83\x60\x80\x43\0\0\x90\x48\x64\0\x90\x4c\x64'
    printf '\x8f\x00\x80\x48\0\0\x80\x4c\0\0\xff\x2f\0'
} >"$WORK/song.mid"

# PNG width and height from the IHDR chunk.
png_size() { od -An -v -tu1 -j16 -N8 "$1" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}'; }

"$TOOL" render "$WORK/song.mid" --display 0 --time 1.0 --size 320x200 --out "$WORK/frame.png" ||
    fail "render exited $?"
[ -s "$WORK/frame.png" ] || fail "no image written"
[ "$(od -An -c -j1 -N3 "$WORK/frame.png" | tr -d ' ')" = PNG ] || fail "not a PNG"
[ "$(png_size "$WORK/frame.png")" = 320x200 ] || fail "size $(png_size "$WORK/frame.png")"

# Refusals write nothing and say so by the exit status.
check_refused() {
    local what=$1
    shift
    rm -f "$WORK/bad.png"
    "$TOOL" render "$@" >/dev/null 2>&1 && fail "$what: exit 0"
    [ -e "$WORK/bad.png" ] && fail "$what: wrote an image"
    return 0
}
check_refused "missing song" "$WORK/none.mid" --out "$WORK/bad.png"
check_refused "bad size" "$WORK/song.mid" --size 0x10 --out "$WORK/bad.png"
check_refused "huge size" "$WORK/song.mid" --size 100000x100000 --out "$WORK/bad.png"
check_refused "bad display" "$WORK/song.mid" --display 12 --out "$WORK/bad.png"
check_refused "bad time" "$WORK/song.mid" --time soon --out "$WORK/bad.png"
check_refused "no output" "$WORK/song.mid"
"$TOOL" render "$WORK/song.mid" --out "$WORK/no-such-dir/x.png" >/dev/null 2>&1 &&
    fail "unwritable output: exit 0"
# --display all writes one picture per type into a folder, each more than the background.
command -v convert >/dev/null || fail "convert is not installed"
DEMO=$BUILD/demo.mid
"$TOOL" render "$DEMO" --display all --time 8 --size 320x240 --out "$WORK/all" 2>/dev/null ||
    fail "render --display all exited $?"
for type in 00 01 02 03 04 05 06 07 08 09 10 11; do
    [ "$(png_size "$WORK/all/display-$type.png")" = 320x240 ] || fail "display-$type.png missing"
done
# Each picture of the set is the one its display draws alone (the displays share one
# context and one warm-up there, but none may see another's state); 2 and 4 draw with
# state that another display's frames used to leave.
for type in 02 04 09; do
    "$TOOL" render "$DEMO" --display "$type" --time 8 --size 320x240 \
        --out "$WORK/alone-$type.png" 2>/dev/null || fail "render --display $type exited $?"
    [ "$(compare -metric AE "$WORK/alone-$type.png" "$WORK/all/display-$type.png" null: 2>&1)" = 0 ] ||
        fail "display-$type.png differs from the display drawn alone"
done
colors() { convert "$1" -format %k info:; }
for type in 00 01 02 03 04 05 06 07 08 09 10 11; do
    [ "$(colors "$WORK/all/display-$type.png")" -gt 1 ] || fail "display-$type.png is blank"
done

# The warm-up plays the seconds before T: the interval circle then shows white markers for
# the notes sounding at T, which a cold frame (no history yet) cannot.
white() { convert "$1" -format %c histogram:info:- | grep -ci '#FFFFFF'; }
"$TOOL" render "$DEMO" --display 2 --time 8 --warmup 0 --out "$WORK/cold.png" 2>/dev/null ||
    fail "render --warmup 0 exited $?"
[ "$(white "$WORK/cold.png")" = 0 ] || fail "a cold frame shows sounding markers"
[ "$(white "$WORK/all/display-02.png")" = 1 ] || fail "the warmed frame shows no sounding marker"
check_refused "negative warmup" "$WORK/song.mid" --warmup -1 --out "$WORK/bad.png"
check_refused "display word" "$WORK/song.mid" --display some --out "$WORK/bad.png"

echo "render: all checks passed"

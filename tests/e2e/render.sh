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
echo "render: all checks passed"

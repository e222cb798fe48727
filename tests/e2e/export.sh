#!/bin/bash
# orvanel-tool export writes an MP4 that ffprobe reads as H.264 and AAC of the stretch
# asked for, whose pictures are the ones render draws; failures leave no file.
set -u
BUILD=$1
TOOL=$BUILD/orvanel-tool
DEMO=$BUILD/demo.mid
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v ffprobe >/dev/null || fail "ffprobe is not installed"
command -v compare >/dev/null || fail "compare (imagemagick) is not installed"

"$TOOL" export "$DEMO" --display 0 --size 320x240 --fps 30 --from 6 --to 9 \
    --out "$WORK/demo.mp4" 2>"$WORK/log" || { cat "$WORK/log"; fail "export exited $?"; }
grep -q "export: 100 %, 90 of 90 frames" "$WORK/log" || fail "no progress: $(cat "$WORK/log")"
probe() { ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 "$WORK/demo.mp4"; }
[ "$(probe v codec_name,width,height,pix_fmt,avg_frame_rate)" = "h264,320,240,yuv420p,30/1" ] ||
    fail "video stream: $(probe v codec_name,width,height,pix_fmt,avg_frame_rate)"
[ "$(probe a codec_name,sample_rate,channels)" = "aac,44100,2" ] ||
    fail "audio stream: $(probe a codec_name,sample_rate,channels)"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$WORK/demo.mp4")
awk -v d="$duration" 'BEGIN { exit !(d > 3 - 1/30 && d < 3 + 1/30) }' || fail "duration $duration"
# Loud enough to be music, not silence.
volume=$(ffmpeg -v info -i "$WORK/demo.mp4" -af volumedetect -f null - 2>&1 |
    sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')
awk -v v="$volume" 'BEGIN { exit !(v > -30) }' || fail "max volume $volume dB"

# The picture at song time 8 (2 s into the video) is the one render draws at 8.
ffmpeg -v error -ss 2 -i "$WORK/demo.mp4" -frames:v 1 "$WORK/video.png" || fail "no frame at 2 s"
"$TOOL" render "$DEMO" --display 0 --time 8 --size 320x240 --out "$WORK/render.png" 2>/dev/null ||
    fail "render exited $?"
difference=$(compare -metric RMSE "$WORK/video.png" "$WORK/render.png" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/')
awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }' ||
    fail "frame at 8 s differs from render by $difference"

# Failures say so by the exit status and leave nothing behind.
check_refused() {
    local what=$1 status=$2
    shift 2
    "$TOOL" export "$@" >/dev/null 2>"$WORK/err"
    local got=$?
    [ "$got" = "$status" ] || fail "$what: exit $got, not $status"
    [ -s "$WORK/err" ] || fail "$what: no message"
    [ -z "$(ls -A "$WORK/out")" ] || fail "$what: left $(ls -A "$WORK/out")"
}
mkdir "$WORK/out"
check_refused "missing song" 1 "$WORK/none.mid" --out "$WORK/out/x.mp4"
check_refused "no output" 2 "$DEMO"
check_refused "odd size" 2 "$DEMO" --size 321x240 --out "$WORK/out/x.mp4"
check_refused "bad fps" 2 "$DEMO" --fps fast --out "$WORK/out/x.mp4"
check_refused "start past end" 2 "$DEMO" --from 500 --out "$WORK/out/x.mp4"
check_refused "unwritable folder" 1 "$DEMO" --to 1 --out "$WORK/out/none/x.mp4"

# FFmpeg is loaded when an export starts, not with the programs: the player starts
# without its ninety-odd libraries.
for program in "$BUILD/orvanel" "$TOOL"; do
    ! readelf -d "$program" | grep -q "NEEDED.*libav" || fail "$program links FFmpeg"
done
echo "PASS"

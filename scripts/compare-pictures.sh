#!/usr/bin/env bash
# Compares the pictures of two builds: every display type drawn by each build's
# `orvanel-tool render` at 1024x768 on three songs (the demo song, a song of a melody over
# chords and a bass, and the dense 1,000,000-note song of bench-load), and prints for each
# song and display the share of pixels that differ. Run it before and after a change to how
# a display draws: a picture that was right should differ by at most 1 %.
#
#   bash scripts/compare-pictures.sh OLD_BUILD_DIR NEW_BUILD_DIR [KEEP_DIR]
#
# KEEP_DIR, when given, keeps the PNGs (OLD/ and NEW/ per song) and a diff image of each
# display that differs.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${3:-}" ] || trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

python3 "$(dirname "$0")/lib/songs.py" chords "$work/chords.mid" 32
cp "$new/demo.mid" "$work/demo.mid"
"$new/bench-load" --write-dense "$work/dense.mid" > /dev/null

# song file, then the time at the middle of the picture
songs=("demo.mid 12" "chords.mid 20" "dense.mid 30")
printf '%-10s' song
for d in $(seq 0 11); do printf '%7s' "$d"; done
echo "  (per cent of pixels that differ, by display type)"
for entry in "${songs[@]}"; do
    read -r song time <<< "$entry"
    name=${song%.mid}
    for side in old new; do
        build=$old
        [ "$side" = new ] && build=$new
        mkdir -p "$work/$name/$side"
        "$build/orvanel-tool" render "$work/$song" --display all --time "$time" \
            --size 1024x768 --out "$work/$name/$side" > /dev/null
    done
    printf '%-10s' "$name"
    for d in $(seq -w 0 11); do
        a="$work/$name/old/display-$d.png"
        b="$work/$name/new/display-$d.png"
        # compare prints the number of differing pixels on stderr and exits 1 when any differ
        count=$(compare -metric AE "$a" "$b" "$work/$name/diff-$d.png" 2>&1 || true)
        [ "${count%% *}" = 0 ] && rm -f "$work/$name/diff-$d.png"
        awk -v n="${count%% *}" 'BEGIN { printf "%7.2f", 100 * n / (1024 * 768) }'
    done
    echo
done

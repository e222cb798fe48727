#!/bin/bash
# orvanel-tool play: the demo song's first seconds to the recorder and into a WAV file.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$build/orvanel-tool" play "$build/demo.mid" --from 1 --to 4 --record "$out/r.txt" 2>"$out/err.txt"
grep -q "played 3.000 s from 1.000 s" "$out/err.txt"
# "due sent status data1 data2": due within the stretch (but for the stop's note-offs and
# all-notes-off), every line well formed.
awk 'NF != 5 || $1 !~ /^[0-9]+\.[0-9][0-9][0-9]$/ || $3 !~ /^[0-9a-f][0-9a-f]$/ { print "bad line " NR ": " $0; bad = 1 }
     $1 > 3000.001 && $3 !~ /^8/ && !($3 ~ /^b/ && $4 == "7b") { print "beyond --to: " $0; bad = 1 }
     END { exit bad }' "$out/r.txt"
# The song's notes of that stretch, each struck once (notes held at 1 s are struck at 0).
expected=$("$build/orvanel-tool" notes "$build/demo.mid" |
    awk '$1 <= 4.0 && $2 > 1.0' | wc -l)
struck=$(awk '$3 ~ /^9/ && $5 != "00"' "$out/r.txt" | wc -l)
[ "$expected" -eq "$struck" ] || { echo "struck $struck notes, expected $expected"; exit 1; }

# --loop 3 over 2..4 s: the stretch's messages three times, each pass exactly 2 s after
# the one before (the note-offs at a pass's start end the pass before).
"$build/orvanel-tool" play "$build/demo.mid" --from 2 --to 4 --loop 3 --record "$out/l.txt" \
    2>"$out/err.txt"
grep -q "played 6.000 s from 2.000 s" "$out/err.txt"
for k in 0 1 2; do
    awk -v k=$k '$3 != "fe" && $1 >= 2000 * k && $1 < 2000 * (k + 1) &&
                 !(k > 0 && $1 == 2000 * k && $3 ~ /^8/) {
                     printf "%.3f %s %s %s\n", $1 - 2000 * k, $3, $4, $5 }' "$out/l.txt" >"$out/pass$k"
done
[ "$(wc -l <"$out/pass0")" -gt 10 ] || { echo "the first pass is nearly empty"; exit 1; }
for k in 1 2; do
    diff -q "$out/pass0" "$out/pass$k" >/dev/null || { echo "pass $k differs from the first"; exit 1; }
done

# --speed: the same messages in the same order, every due time divided by the speed.
"$build/orvanel-tool" play "$build/demo.mid" --from 1 --to 3 --record "$out/n.txt" 2>/dev/null
for speed in 0.5 1.5; do
    "$build/orvanel-tool" play "$build/demo.mid" --from 1 --to 3 --speed $speed \
        --record "$out/s.txt" 2>/dev/null
    awk '$3 != "fe" && $1 < 1990 { print $1, $3, $4, $5 }' "$out/n.txt" >"$out/n.msgs"
    awk -v s=$speed '$3 != "fe" && $1 < 1990 / s { print $1, $3, $4, $5 }' "$out/s.txt" >"$out/s.msgs"
    paste -d ' ' "$out/n.msgs" "$out/s.msgs" | awk -v s=$speed -v n="$(wc -l <"$out/n.msgs")" '
        { if ($2 != $6 || $3 != $7 || $4 != $8) { print "message " NR " differs"; bad = 1 }
          d = $5 - $1 / s; if (d > 1 || d < -1) { print "due " $5 " for " $1 " at " s; bad = 1 } }
        END { if (NR != n || NR < 10) { print NR " messages at " s ", " n " at 1"; bad = 1 }; exit bad }'
    [ "$(wc -l <"$out/s.msgs")" -eq "$(wc -l <"$out/n.msgs")" ] || { echo "count at $speed"; exit 1; }
done
if "$build/orvanel-tool" play "$build/demo.mid" --speed 3 --record "$out/x" 2>/dev/null; then
    echo "--speed 3 accepted"; exit 1
fi

# Offline and, with --realtime, in real time: both sound, and both keep the release of
# the notes cut at 2 s (more than 2 s of frames, less than the 5 s tail's limit).
for how in "" --realtime; do
    "$build/orvanel-tool" play "$build/demo.mid" --to 2 --wav "$out/a.wav" $how 2>"$out/err.txt"
    rms=$(sed -n 's/.*RMS \([0-9.]*\).*/\1/p' "$out/err.txt")
    frames=$(sed -n 's/.*: \([0-9]*\) frames.*/\1/p' "$out/err.txt")
    awk -v r="$rms" 'BEGIN { exit !(r > 0.001) }' || { echo "silent WAV $how (RMS $rms)"; exit 1; }
    [ "$frames" -gt 88200 ] && [ "$frames" -lt 308700 ] ||
        { echo "WAV $how of $frames frames: no tail, or an endless one"; exit 1; }
    [ "$(head -c 4 "$out/a.wav")" = RIFF ]
    [ "$(stat -c %s "$out/a.wav")" -eq $((44 + frames * 4)) ] || { echo "WAV size $how"; exit 1; }
done
if "$build/orvanel-tool" play "$build/demo.mid" --record "$out/x" --realtime 2>/dev/null; then
    echo "--realtime without --wav accepted"; exit 1
fi

# Bad arguments are refused without playing.
if "$build/orvanel-tool" play "$build/demo.mid" --record "$out/x" --wav "$out/y" 2>/dev/null; then
    echo "two outputs accepted"; exit 1
fi
if "$build/orvanel-tool" play "$build/demo.mid" --device "No Such Port" 2>/dev/null; then
    echo "unknown device accepted"; exit 1
fi
# An output file that cannot be written is named, and nothing is left behind.
for kind in wav record; do
    if "$build/orvanel-tool" play "$build/demo.mid" --to 1 --$kind "$out/none/x" 2>"$out/err.txt"; then
        echo "--$kind into a missing folder accepted"; exit 1
    fi
    grep -q "cannot write $out/none/x: No such file or directory" "$out/err.txt" || { echo "--$kind: $(cat "$out/err.txt")"; exit 1; }
done
echo "play: ok"

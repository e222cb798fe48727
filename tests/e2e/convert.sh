#!/usr/bin/env bash
# The demo song converted to .kivx with orvanel-tool has the same notes as the MIDI
# file: same parts, channels, pitches and velocities, times within 0.0001 s.
set -euo pipefail
build="$1"
tool="$build/orvanel-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" convert "$build/demo.mid" "$work/demo" > "$work/written.txt"
[ "$(cat "$work/written.txt")" = "$work/demo.kivx" ] || { echo "convert wrote $(cat "$work/written.txt")"; exit 1; }
"$tool" notes "$build/demo.mid" > "$work/mid.txt"
"$tool" notes "$work/demo.kivx" > "$work/kivx.txt"
[ -s "$work/mid.txt" ] || { echo "no notes in the demo song"; exit 1; }
[ "$(wc -l < "$work/mid.txt")" = "$(wc -l < "$work/kivx.txt")" ] || { echo "note counts differ"; exit 1; }
paste -d' ' "$work/mid.txt" "$work/kivx.txt" | awk '
    function abs(x) { return x < 0 ? -x : x }
    {
        for (i = 3; i <= 6; ++i) if ($i != $(i + 6)) { print "note " NR " differs: " $0; bad = 1 }
        d = abs($1 - $7); if (abs($2 - $8) > d) d = abs($2 - $8)
        if (d > max) max = d
    }
    END {
        printf "%d notes, largest time difference %.6f s\n", NR, max
        # Printed with six decimals, a truncation just under 0.0001 s may show as 0.0001.
        if (bad || max > 0.0001000001) exit 1
    }'

# The part colours come back from the file as the MIDI song was given them.
colors() { "$tool" info "$1" | sed -n 's/.*"partColors":\(\[[^]]*\]\).*/\1/p'; }
mid_colors=$(colors "$build/demo.mid")
[ -n "$mid_colors" ] && [ "$mid_colors" != "[]" ] || { echo "no part colours: $mid_colors"; exit 1; }
[ "$mid_colors" = "$(colors "$work/demo.kivx")" ] || { echo "part colours differ"; exit 1; }

# A song that cannot be loaded or saved gives a failure status.
if "$tool" convert "$work/missing.mid" "$work/x.kivx" 2>/dev/null; then echo "missing input accepted"; exit 1; fi
if "$tool" convert "$build/demo.mid" "$work/no/such/dir/x.kivx" 2>/dev/null; then echo "unwritable output accepted"; exit 1; fi
[ ! -e "$work/x.kivx" ]

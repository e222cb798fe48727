#!/bin/bash
# orvanel-tool play --mute/--solo: the notes of the parts held back are never sent, those
# of the others are, and the programs and controllers of every part still go out.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
song=$build/demo.mid

# The demo's parts with notes play on channels of their own: part -> channel (hex digit).
"$build/orvanel-tool" notes "$song" | awk '{ printf "%d %x\n", $3, $4 }' | sort -u >"$out/parts"
[ "$(wc -l <"$out/parts")" -ge 4 ] || { echo "the demo has fewer parts than this needs"; exit 1; }
channels_of() { # part numbers -> their channels, sorted
    for p in "$@"; do awk -v p="$p" '$1 == p { print $2 }' "$out/parts"; done | sort -u | tr -d '\n'
}
# "options|parts expected to sound"; the first plays everything.
all_programs=
while IFS='|' read -r options expected; do
    # shellcheck disable=SC2086
    "$build/orvanel-tool" play "$song" --to 2 $options --record "$out/r.txt" 2>"$out/err.txt" ||
        { echo "$options: $(cat "$out/err.txt")"; exit 1; }
    heard=$(awk '$3 ~ /^[89a]/ { print substr($3, 2, 1) }' "$out/r.txt" | sort -u | tr -d '\n')
    want=$(channels_of $expected)
    [ "$heard" = "$want" ] || { echo "$options: notes on channels '$heard', expected '$want'"; exit 1; }
    programs=$(awk '$3 ~ /^c/ { print substr($3, 2, 1) }' "$out/r.txt" | sort -u | tr -d '\n')
    [ -n "$programs" ] || { echo "$options: no program change sent"; exit 1; }
    : "${all_programs:=$programs}"
    [ "$programs" = "$all_programs" ] || { echo "$options: programs on '$programs'"; exit 1; }
done <<'CASES'
|1 2 3 4
--mute 2,4|1 3
--solo 3|3
--solo 1,4 --mute 4|1
CASES

# Part numbers that are no numbers, or no part of the song, are refused.
for bad in "--mute x" "--solo 1,,2" "--mute -1" "--solo 99"; do
    # shellcheck disable=SC2086
    if "$build/orvanel-tool" play "$song" --to 1 $bad --record "$out/x.txt" 2>"$out/err.txt"; then
        echo "'$bad' accepted"; exit 1
    fi
    [ -s "$out/err.txt" ] || { echo "'$bad' refused without a word"; exit 1; }
done
grep -q "the song has no part 99" "$out/err.txt"
echo "play-parts: ok"

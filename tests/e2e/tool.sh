#!/bin/bash
# orvanel-tool info and notes on the demo song and on broken files: one JSON line,
# exit status 0 or 1, never a crash; --dumps writes the three dumps, --log the log.
set -euo pipefail
build=$1
tool="$build/orvanel-tool"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

json_field() { # FILE FIELD: the field's value as Python prints it
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"
}

"$tool" info "$build/demo.mid" >"$out/info.json"
[ "$(wc -l <"$out/info.json")" -eq 1 ] || fail "info printed more than one line"
[ "$(json_field "$out/info.json" ok)" = True ] || fail "demo song did not load"
[ "$(json_field "$out/info.json" format)" = midi ] || fail "format"
[ "$(json_field "$out/info.json" error)" = None ] || fail "error set on success"
notes=$(json_field "$out/info.json" notes)
[ "$notes" -gt 100 ] || fail "demo song has only $notes notes"
[ "$(json_field "$out/info.json" partsWithNotes)" -ge 3 ] || fail "demo song has too few parts"
# The demo song lasts about forty seconds.
python3 -c 'import json, sys; e = json.load(open(sys.argv[1]))["songEnd"]; sys.exit(not 30 < e < 50)' \
    "$out/info.json" || fail "songEnd"

# notes: one line per paired note, the same count as info, in the C locale.
LC_ALL=de_DE.UTF-8 "$tool" notes "$build/demo.mid" >"$out/notes.txt" 2>/dev/null
[ "$(wc -l <"$out/notes.txt")" -eq "$notes" ] || fail "notes lines differ from info's count"
awk 'NF != 6 || $1 !~ /^[0-9]+\.[0-9][0-9][0-9][0-9][0-9][0-9]$/ || $2 !~ /^[0-9]+\.[0-9][0-9][0-9][0-9][0-9][0-9]$/ || $1 > $2 {
         print "bad line " NR ": " $0; bad = 1 } END { exit bad }' "$out/notes.txt"

# --dumps writes the three files; without it the tool writes none.
(cd "$out" && "$tool" info "$build/demo.mid" >/dev/null)
! ls "$out"/dump.*.txt >/dev/null 2>&1 || fail "dumps written without --dumps"
mkdir "$out/dumps"
"$tool" info --dumps "$out/dumps" "$build/demo.mid" >/dev/null
for f in dump.mevec.midi.txt dump.tmap.txt dump.list.txt; do
    [ -s "$out/dumps/$f" ] || fail "$f missing"
done
events=$(json_field "$out/info.json" events)
[ "$(($(wc -l <"$out/dumps/dump.list.txt") - 1))" -eq "$events" ] || fail "dump.list.txt lines"

# Broken files: ok false, an error, exit status 1.
# A track that starts with a data byte: no status is in force.
printf 'MThd\0\0\0\6\0\1\0\1\0\x60MTrk\0\0\0\x03\0\x3c\x40' >"$out/nostatus.mid"
head -c 3000 /dev/urandom >"$out/garbage.mid"
printf 'MThd\0\0\0\6\0\0\0\1\0\0' >"$out/division0.mid"
for f in nostatus garbage division0; do
    status=0
    "$tool" info "$out/$f.mid" >"$out/bad.json" || status=$?
    [ "$status" -eq 1 ] || fail "$f.mid: exit status $status"
    [ "$(json_field "$out/bad.json" ok)" = False ] || fail "$f.mid loaded"
    json_field "$out/bad.json" error | grep -q ERROR || fail "$f.mid: no error"
done
# The error names the missing file: quotes, backslashes, control and non-UTF-8 bytes
# in the name still give valid JSON.
odd=$(printf '%s/we"ird\\na\tme\xff.mid' "$out")
status=0
"$tool" info "$odd" >"$out/odd.json" || status=$?
[ "$status" -eq 1 ] || fail "odd name: exit status $status"
python3 -c 'import json, sys; e = json.load(open(sys.argv[1], encoding="utf-8"))["error"]
sys.exit(not ("we\"ird\\na\tme" in e and "unable to open" in e))' "$out/odd.json" ||
    fail "odd name: not valid JSON or no name in the error"
# A file whose name is not UTF-8 is found all the same.
latin=$(printf '%s/d\xe9mo.mid' "$out")
cp "$build/demo.mid" "$latin"
"$tool" info "$latin" >"$out/latin.json" || fail "a name that is not UTF-8 did not load"
status=0
"$tool" info --log "$out/nostatus.mid" >/dev/null 2>"$out/log.txt" || status=$?
grep -q "track chunk 0 ended early" "$out/log.txt" || fail "--log did not write the log"
status=0
"$tool" notes "$out/missing.mid" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "notes of a missing file: exit status $status"
echo ok

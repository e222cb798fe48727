#!/bin/bash
# The command lines people type: the player's --help, --version and stray arguments,
# the tool's per-command --help, its range checks and its plain-words load errors.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# status CMD...: runs CMD with its output in $out/stdout and $out/stderr, prints the status
status() {
    local s=0
    "$@" >"$out/stdout" 2>"$out/stderr" || s=$?
    echo "$s"
}

# No display is needed to answer these.
[ "$(unset DISPLAY WAYLAND_DISPLAY; status "$build/orvanel" --help)" -eq 0 ] || fail "--help status"
grep -q "^usage: orvanel" "$out/stdout" || fail "--help prints no usage"
[ "$(unset DISPLAY WAYLAND_DISPLAY; status "$build/orvanel" --version)" -eq 0 ] || fail "--version status"
grep -q "^Orvanel Player " "$out/stdout" || fail "--version prints no version"
[ "$(unset DISPLAY WAYLAND_DISPLAY; status "$build/orvanel" a.mid b.mid)" -eq 2 ] || fail "two names: status"
grep -q "^usage: orvanel" "$out/stderr" || fail "two names: no usage line"
[ "$(unset DISPLAY WAYLAND_DISPLAY; status "$build/orvanel" --bogus)" -eq 2 ] || fail "unknown option: status"
grep -q "unknown option '--bogus'" "$out/stderr" || fail "unknown option not named"
[ "$(unset DISPLAY WAYLAND_DISPLAY; status "$build/orvanel" --live --display two)" -eq 2 ] ||
    fail "--display two: status"
grep -q "^orvanel: --display takes a number from 0 to 11, not 'two'$" "$out/stderr" ||
    fail "--display two: $(cat "$out/stderr")"

tool="$build/orvanel-tool"
# Every command's --help: its own usage line, whole sentences, nothing on standard
# error (not even Qt's notes about the environment).
[ "$(env -u XDG_RUNTIME_DIR "$tool" --version)" = "orvanel-tool 1.0" ] || fail "tool --version"
for command in info notes convert play record devices render export; do
    [ "$(status env -u XDG_RUNTIME_DIR "$tool" "$command" --help)" -eq 0 ] ||
        fail "$command --help status"
    [ ! -s "$out/stderr" ] || fail "$command --help wrote to stderr: $(cat "$out/stderr")"
    grep -qE "^Usage: .*orvanel-tool \[options\] $command( [A-Z]| --[a-z]|$)" "$out/stdout" ||
        fail "$command --help: usage line: $(head -1 "$out/stdout")"
    ! grep -qE " +$|then \.$|\(--[a-z]+$" "$out/stdout" || fail "$command --help: broken text"
done
[ "$(status "$tool" play --help)" -eq 0 ] || fail "play --help status"
for option in --from --to --record --wav --device; do
    grep -q -- "$option" "$out/stdout" || fail "play --help lacks $option"
done
grep -q "default 0" "$out/stdout" || fail "play --help gives no defaults"
[ "$(status "$tool" play "$build/demo.mid" --from 10 --to 5 --record "$out/r.txt")" -eq 2 ] ||
    fail "--from after --to: status"
grep -q "must come after --from" "$out/stderr" || fail "--from after --to: no reason"
[ "$(status "$tool" play "$build/demo.mid" --from 999 --record "$out/r.txt")" -eq 2 ] ||
    fail "--from past the end: status"
[ "$(status "$tool" info --bogus "$build/demo.mid")" -eq 2 ] || fail "unknown tool option"

# record: mistakes on its command line are usage errors, an input that is not there or
# an output that is no file ends with 1, and nothing is written.
mkdir "$out/folder.mid"
while IFS='|' read -r expected arguments; do
    # shellcheck disable=SC2086 # the arguments' words
    [ "$(status "$tool" record $arguments)" -eq "$expected" ] ||
        fail "record $arguments: status, expected $expected: $(cat "$out/stderr")"
done << EOF
2|--device keys
2|--out $out/take.mid
2|--device keys --out $out/take.txt
2|--device keys --out $out/take.mid --seconds 0
2|--device keys --out $out/take.mid --seconds soon
2|--device keys --out $out/take.mid extra
1|--device no-such-input --out $out/take.mid --seconds 1
1|--device keys --out $out/folder.mid
EOF
[ ! -e "$out/take.mid" ] || fail "record wrote a file after a mistake"
"$tool" record --device no-such-input --out "$out/take.mid" 2> "$out/stderr" || true
grep -q "^orvanel-tool record: no MIDI input named 'no-such-input'" "$out/stderr" ||
    fail "record does not name the missing input: $(cat "$out/stderr")"

# --soundfont: another sound font sounds different; one that is none is refused.
tim=/usr/share/sounds/sf2/TimGM6mb.sf2
if [ -f "$tim" ]; then
    "$tool" play "$build/demo.mid" --to 2 --wav "$out/default.wav" >/dev/null
    "$tool" play "$build/demo.mid" --to 2 --wav "$out/tim.wav" --soundfont "$tim" >/dev/null
    ! cmp -s "$out/default.wav" "$out/tim.wav" || fail "--soundfont made no difference"
fi
printf 'junk' >"$out/junk.sf2"
for command in "play $build/demo.mid --wav $out/j.wav" "export $build/demo.mid --out $out/j.mp4"; do
    # shellcheck disable=SC2086 # the command's words
    [ "$(status "$tool" $command --soundfont "$out/junk.sf2")" -eq 1 ] || fail "$command: junk sound font"
    grep -qx "orvanel-tool ${command%% *}: $out/junk.sf2 is not a SoundFont file (.sf2 or .sf3)." \
        "$out/stderr" || fail "$command: $(cat "$out/stderr")"
    [ ! -e "$out/j.wav" ] && [ ! -e "$out/j.mp4" ] || fail "$command: wrote a file"
done

# A failed load says why without --log.
[ "$(status "$tool" notes "$out/missing.mid")" -eq 1 ] || fail "missing song: status"
grep -qx "orvanel-tool: missing.mid was not found. Check the file's name and folder." \
    "$out/stderr" || fail "missing song: $(cat "$out/stderr")"
printf 'garbage here\n' >"$out/g.kivx"
[ "$(status "$tool" info "$out/g.kivx")" -eq 1 ] || fail "garbage .kivx loaded"
grep -q '"ok":false' "$out/stdout" || fail "garbage .kivx: ok is not false"
grep -q "g.kivx holds no song" "$out/stderr" || fail "garbage .kivx: $(cat "$out/stderr")"
cp "$build/demo.mid" "$out/demo.MIDI"
[ "$(status "$tool" info "$out/demo.MIDI")" -eq 0 ] || fail ".MIDI did not load"
echo ok

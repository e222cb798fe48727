#!/usr/bin/env bash
# Every output of orvanel-tool (convert, render, play --wav and --record, export) under
# faults: a name that is a named pipe, a device or a folder is refused at once with a
# sentence; a write that fails (a file size limit, as a full disk) names the file and
# the reason; both exit 1, keep the old file and leave nothing beside it. SIGINT and
# SIGTERM stop a command in order: one line, exit 130 or 143, a recording keeps what it
# has (ending in all-notes-off), a WAV or video not finished leaves nothing.
set -euo pipefail
build="$1"
tool="$build/orvanel-tool"
song="$build/demo.mid"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() {
    echo "FAIL: $*"
    [ -f "$work/err.txt" ] && cat "$work/err.txt"
    exit 1
}

# Each output: its extension and the command that writes OUT.
write() { # KIND OUT
    case $1 in
    kivx) "$tool" convert "$song" "$2" ;;
    png) "$tool" render "$song" --warmup 0 --size 400x300 --out "$2" ;;
    wav) "$tool" play "$song" --to 4 --wav "$2" ;;
    txt) "$tool" play "$song" --to 2 --record "$2" ;;
    mp4) "$tool" export "$song" --to 2 --size 320x240 --fps 10 --out "$2" ;;
    esac
}
kinds="kivx png wav txt mp4"

# --- names that are not files: refused before anything is written, and at once
mkfifo "$work/pipe"
ln -s /dev/null "$work/device"
mkdir "$work/folder"
for kind in $kinds; do
    for name in pipe device folder; do
        target="$work/$name"
        [ "$kind" = kivx ] && target="$work/$name.kivx" && ln -sfn "$name" "$target"
        status=0
        write "$kind" "$target" > /dev/null 2> "$work/err.txt" || status=$?
        [ "$status" -eq 1 ] || fail "$kind into $name: exit $status"
        grep -q "cannot write $target: it is a" "$work/err.txt" || fail "$kind into $name: no reason"
        [ "$kind" = kivx ] && rm "$target"
    done
done
[ -p "$work/pipe" ] || fail "the pipe was replaced"
[ "$(ls -A "$work/folder")" = "" ] || fail "something was written into the folder"

# --- a write that fails: 1 KB is less than any of the outputs
mkdir "$work/full"
for kind in $kinds; do
    target="$work/full/out.$kind"
    printf old > "$target"
    status=0
    (
        trap '' XFSZ
        ulimit -f 1
        write "$kind" "$target"
    ) > /dev/null 2> "$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "$kind on a full disk: exit $status"
    grep -q "cannot write $target: File too large" "$work/err.txt" || fail "$kind: no reason given"
    [ "$(cat "$target")" = old ] || fail "$kind: the old file was not kept"
    [ "$(ls -A "$work/full")" = "out.$kind" ] || fail "$kind left $(ls -A "$work/full")"
    rm "$target"
done

# --- stopped by a signal. The output is open once the process holds the unnamed file.
holdsOutput() { # PID FOLDER
    ls -l "/proc/$1/fd" 2> /dev/null | grep -q "$2/#.*(deleted)"
}
stop() { # SIGNAL STATUS WHAT COMMAND...: runs the command and stops it once its output is open
    local signal=$1 expected=$2 what=$3 status=0
    shift 3
    "$@" > /dev/null 2> "$work/err.txt" &
    local pid=$! end=$((SECONDS + 60))
    until holdsOutput "$pid" "$work/stop" || grep -q "^export:" "$work/err.txt"; do
        [ "$SECONDS" -lt "$end" ] || fail "$what never opened its output"
        sleep 0.05
    done
    kill "-$signal" "$pid"
    wait "$pid" || status=$?
    [ "$status" -eq "$expected" ] || fail "$what stopped by $signal: exit $status"
    [ "$(grep -c . "$work/err.txt")" -ge 1 ] && grep -q "stopped by SIG$signal" "$work/err.txt" ||
        fail "$what: no line about the stop"
}
mkdir "$work/stop"
stop INT 130 "play --record" "$tool" play "$song" --record "$work/stop/take.txt"
[ "$(grep -c ' b[0-9a-f] 7b 00$' "$work/stop/take.txt")" -eq 16 ] ||
    fail "the recording does not end in all-notes-off on every channel"
[ "$(ls -A "$work/stop")" = take.txt ] || fail "play --record left $(ls -A "$work/stop")"
rm "$work/stop/take.txt"
stop TERM 143 "play --wav" "$tool" play "$song" --wav "$work/stop/out.wav" --realtime
stop TERM 143 "export" "$tool" export "$song" --size 320x240 --out "$work/stop/out.mp4"
[ "$(ls -A "$work/stop")" = "" ] || fail "the stopped commands left $(ls -A "$work/stop")"
echo "outputs: ok"

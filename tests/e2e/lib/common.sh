# Shared helpers of the end-to-end scripts that drive the real player under Xvfb.
# Sourced (not run) by tests/e2e/*.sh; it lives in a subfolder so that it is not a test
# of its own.
#
# A script calls e2eStart TOOL... once: it checks the tools, makes the work folder $WORK
# (removed at exit) and changes into it, points the XDG config and state homes into it
# ($KIVCFG and $KIVLOG are the player's files there), and starts a private X server. Each script then
# sets MAIN (the main window) and PID (the player) as it starts the player.
#
# Every wait polls a condition against a deadline that is generous for a slow, loaded
# machine; none of them is a measure of speed, and no script sleeps for a fixed time in
# the hope that the player has caught up. Keys and clicks reach the player in the order
# they are sent; what is awaited is their effect: a window, a menu, a picture, a file.

. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
PID=""
MAIN=""
WORK=""
E2E_XVFB=""
E2E_CLEANUP=()

# Runs a command at exit (latest first), after the player and before the X server ends.
e2eAtExit() {
    E2E_CLEANUP+=("$1")
}

e2eExit() {
    local i
    [ -n "$PID" ] && kill "$PID" 2> /dev/null
    for ((i = ${#E2E_CLEANUP[@]} - 1; i >= 0; i--)); do
        eval "${E2E_CLEANUP[$i]}" || true
    done
    [ -n "$E2E_XVFB" ] && kill "$E2E_XVFB" 2> /dev/null && wait "$E2E_XVFB" 2> /dev/null
    [ -n "$WORK" ] && rm -rf "$WORK"
    return 0
}
trap e2eExit EXIT

# Starts Xvfb on a display it picks itself (-displayfd), so scripts running in parallel,
# also from other checkouts, never race for one number as `xvfb-run -a` does.
e2eStartX() {
    local screen=${1:-1280x1024x24} number="" end=$((SECONDS + E2E_DEADLINE))
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$WORK/.display" \
        > "$WORK/.xvfb.log" 2>&1 &
    E2E_XVFB=$!
    while [ -z "$number" ]; do
        number=$(head -1 "$WORK/.display" 2> /dev/null || true)
        [ -n "$number" ] && break
        kill -0 "$E2E_XVFB" 2> /dev/null || {
            cat "$WORK/.xvfb.log"
            echo "FAIL: Xvfb did not start"
            exit 1
        }
        [ "$SECONDS" -lt "$end" ] || {
            echo "FAIL: Xvfb did not start within ${E2E_DEADLINE}s"
            exit 1
        }
        sleep 0.1
    done
    export DISPLAY=":$number"
    unset XAUTHORITY
    export QT_QPA_PLATFORM=xcb
}

e2eStart() {
    local tool
    for tool in Xvfb xdotool "$@"; do
        command -v "$tool" > /dev/null || {
            echo "FAIL: $tool is not installed"
            exit 1
        }
    done
    WORK=$(mktemp -d)
    cd "$WORK"
    # The player keeps its settings and log in the XDG folders; these are the test's.
    export XDG_CONFIG_HOME="$WORK/.config" XDG_STATE_HOME="$WORK/.state"
    KIVCFG="$XDG_CONFIG_HOME/orvanel/kivcfg.txt"
    KIVLOG="$XDG_STATE_HOME/orvanel/kivlog.txt"
    e2eStartX "${E2E_SCREEN:-1280x1024x24}"
}

fail() {
    echo "FAIL: $*"
    [ -n "$PID" ] && kill "$PID" 2> /dev/null
    PID=""
    local f
    for f in out.txt "$KIVLOG"; do
        [ -f "$f" ] && {
            echo "--- $f"
            tail -20 "$f"
        }
    done
    exit 1
}

visibleWindow() {
    xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1 || true
}

# Waits for a visible window whose name matches; prints its id.
waitWindow() {
    local id="" end=$((SECONDS + E2E_DEADLINE))
    while :; do
        id=$(visibleWindow "$1")
        [ -n "$id" ] && {
            echo "$id"
            return 0
        }
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

noWindow() {
    [ -z "$(visibleWindow "$1")" ]
}

# Waits until no visible window's name matches.
waitGone() {
    waitUntil noWindow "$1"
}

# Starts the player with the given arguments (output in out.txt) and waits for its main
# window, whose name matches the first argument.
startPlayer() {
    local name=$1
    shift
    "$PLAYER" "$@" > out.txt 2>&1 &
    PID=$!
    MAIN=$(waitWindow "$name") || fail "the main window did not open"
    waitUntil painted || fail "the main window shows no picture"
    focusMain
}

# The main window is drawn (more than the one colour of a window not painted yet) and
# stands still.
painted() {
    settledShot .painted
    [ "$(convert .painted.png -format %k info:)" -gt 1 ]
}

# Gives the main window the keyboard; --sync returns once it has it.
focusMain() {
    xdotool windowfocus --sync "$MAIN" 2> /dev/null || true
}

playerEnded() {
    ! kill -0 "$PID" 2> /dev/null
}

# Waits for the player to end; its exit status must be the one given (0 by default).
finish() {
    local expected=${1:-0} status=0
    waitUntil playerEnded || fail "the player did not end"
    wait "$PID" || status=$?
    PID=""
    [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# The player's open menus: its visible pop-up (override-redirect) windows, by id.
openMenus() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PID" 2> /dev/null); do
        xwininfo -id "$id" 2> /dev/null | grep -q "Override Redirect State: yes" && echo "$id"
    done
    return 0
}

menusOtherThan() {
    [ "$(openMenus)" != "$1" ]
}

# Keys typed one at a time. One that opens a menu (Alt+letter) or is typed into an open
# menu waits until the open menus have changed (a menu opened, left or closed), so the
# next key goes to the menu it was meant for; Up and Down only move within a menu. The
# effect of other keys is for the caller to wait for.
keys() {
    local key before
    for key in "$@"; do
        before=$(openMenus)
        xdotool key "$key"
        case $key in Up | Down) continue ;; esac
        [ -n "$before" ] || [[ $key == alt+* ]] || continue
        waitUntil menusOtherThan "$before" || fail "the menus did not change on $key"
    done
}

# A screenshot of the main window (or of window $2).
capture() {
    import -window "${2:-$MAIN}" "$1.png"
}

# Number of pixels in which two screenshots differ.
differ() {
    compare -metric AE "$1.png" "$2.png" null: 2>&1 || true
}

changed() {
    local n
    n=$(differ "$1" "$2")
    [ "${n%%.*}" -gt 0 ]
}

# Like waitChange, but only the inside of the picture counts: the left fifth (where the
# row names are), the top 40 and the bottom 60 pixels (menu bar, time labels, scroll and
# status bars) are left out, so a label or a status line appearing is not taken for notes.
waitNotes() {
    local end=$((SECONDS + E2E_DEADLINE)) size w h
    size=$(identify -format "%w %h" "$1.png")
    w=${size% *} h=${size#* }
    local box="$((w * 4 / 5))x$((h - 100))+$((w / 5))+40"
    convert "$1.png" -crop "$box" +repage "$1.inside.png"
    until capture "$2" && convert "$2.png" -crop "$box" +repage "$2.inside.png" &&
        changed "$1.inside" "$2.inside"; do
        [ "$SECONDS" -lt "$end" ] || fail "$3 did not show in the picture"
        sleep 0.3
    done
}

expectChange() {
    changed "$1" "$2" || fail "$3 did not change the picture"
}

# A screenshot (of the main window or window $2) once the picture has settled: two
# captures in a row alike. Taken after what changes the picture has been awaited.
settledShot() {
    capture "$1" "${2:-}"
    local end=$((SECONDS + E2E_DEADLINE))
    while [ "$SECONDS" -lt "$end" ]; do
        sleep 0.3
        capture "$1.next" "${2:-}"
        [ "$(differ "$1" "$1.next")" = "0" ] && {
            rm -f "$1.next.png"
            return 0
        }
        mv "$1.next.png" "$1.png"
    done
    fail "the picture did not settle for $1"
}

# Takes screenshot $2 (of the main window or window $4) until it differs from $1: for
# a change that the player makes in its own time (a frame of playback, a key from the
# MIDI input) or in answer to a key or click.
waitChange() {
    local end=$((SECONDS + E2E_DEADLINE))
    until capture "$2" "${4:-}" && changed "$1" "$2"; do
        [ "$SECONDS" -lt "$end" ] || fail "$3 did not change the picture"
        sleep 0.3
    done
}

# The settled picture $2 (of the main window or window $4) once it differs from $1:
# the effect of a command on it.
changedShot() {
    waitChange "$1" "$2" "$3" "${4:-}"
    settledShot "$2" "${4:-}"
    expectChange "$1" "$2" "$3"
}

# Takes screenshot $2 until it is $1 again: a command that brings a picture back.
sameShot() {
    local end=$((SECONDS + E2E_DEADLINE))
    until capture "$2" && [ "$(differ "$1" "$2")" = "0" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "after $3 the picture is not $1 again"
        sleep 0.3
    done
}

geometry() {
    xdotool getwindowgeometry "$1" | tr -d '\n' |
        sed -E 's/.*Position: ([0-9-]+),([0-9-]+).*Geometry: ([0-9]+)x([0-9]+).*/\1 \2 \3 \4/'
}

focusedOn() {
    xdotool windowfocus --sync "$1" 2> /dev/null || true
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]
}

# Types a path into the file dialog whose title matches, and accepts it.
answerFileDialog() {
    local dialog
    dialog=$(waitWindow "$1") || fail "no file dialog '$1'"
    # Keys typed before the dialog has the keyboard are lost, and the name's completion
    # list opens under the typing: a pointer resting on it would choose one of its names
    # on Return. So the pointer goes to a corner and the typing waits for the focus.
    xdotool mousemove 0 0
    waitUntil focusedOn "$dialog" || fail "the file dialog '$1' did not get the keyboard"
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    waitGone "$1" || fail "the file dialog '$1' stayed open"
}

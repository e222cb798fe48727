# A private JACK server for one end-to-end script: jackStart starts `jackd -d dummy`
# under a name of its own (exported as JACK_DEFAULT_SERVER for every client the script
# starts) and stops it at exit. A machine without jackd skips the script (exit 77).
# Sourced, not run.

. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
JACK_PID=""
# A script ended by a signal (a test time-out) still runs its exit trap, which stops
# the server.
trap 'exit 1' TERM INT HUP

jackStop() {
    [ -n "$JACK_PID" ] || return 0
    kill "$JACK_PID" 2> /dev/null
    wait "$JACK_PID" 2> /dev/null || true # its exit status is not ours
    JACK_PID=""
}

jackAnswers() {
    JACK_DEFAULT_SERVER=$1 jack_lsp > /dev/null 2>&1
}

# The server $2 started under the name $1 answers, or has ended (the name was taken).
reclaimed() {
    jackAnswers "$1" || ! kill -0 "$2" 2> /dev/null
}

# JACK's registry holds eight servers. One that was killed outright (SIGKILL to a test's
# process group) keeps its place until a server of the same name starts and stops again:
# each of our names that no longer answers gets that turn. The registry refuses the name
# of a server that is still alive, so a live one is never touched.
jackReclaim() {
    local name pid
    for name in $(grep -ao 'orvanel-test-[0-9]*' /dev/shm/jack-shm-registry 2> /dev/null | sort -u); do
        jackAnswers "$name" && continue
        jackd -n "$name" -d dummy -r 48000 -p 64 > /dev/null 2>&1 &
        pid=$!
        waitUntil reclaimed "$name" "$pid" || true
        kill "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    return 0
}

jackStart() {
    if ! command -v jackd > /dev/null || ! command -v jack_midi_dump > /dev/null; then
        echo "SKIP: jackd and its MIDI clients are not installed (package jackd2)"
        exit 77
    fi
    export JACK_DEFAULT_SERVER="orvanel-test-$$"
    export JACK_NO_START_SERVER=1
    # A 64-frame period at 48 kHz unless JACK_PERIOD says otherwise. A server that exits
    # at once (a busy machine, or JACK's registry full) is started again, up to three
    # times, before the script fails.
    local attempt
    for attempt in 1 2 3; do
        jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "${JACK_PERIOD:-64}" \
            > "${1:-/dev/null}" 2>&1 &
        JACK_PID=$!
        local end=$((SECONDS + 30))
        until jack_lsp > /dev/null 2>&1; do
            if ! kill -0 "$JACK_PID" 2> /dev/null; then
                JACK_PID=""
                break
            fi
            [ "$SECONDS" -lt "$end" ] || { echo "FAIL: jackd did not answer"; exit 1; }
            sleep 0.1
        done
        [ -n "$JACK_PID" ] && return 0
        jackReclaim
    done
    echo "FAIL: jackd did not start"
    [ -n "${1:-}" ] && cat "$1"
    exit 1
}

jackPortExists() {
    jack_lsp 2> /dev/null | grep -qx "$1"
}

# Waits until a JACK port of that name exists.
jackWaitPort() {
    waitUntil jackPortExists "$1" || {
        echo "FAIL: no JACK port $1"
        exit 1
    }
}

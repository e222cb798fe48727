# The one way the end-to-end scripts wait: for a condition, against a deadline. Sourced,
# not run. E2E_DEADLINE (seconds) is generous for a slow, loaded machine; no deadline is
# a measure of speed.

E2E_DEADLINE=${E2E_DEADLINE:-60}

# Runs the command given until it succeeds; false once the deadline has passed.
waitUntil() {
    local end=$((SECONDS + E2E_DEADLINE))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

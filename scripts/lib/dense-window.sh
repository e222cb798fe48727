# What the real-window benchmarks share, sourced after `build` is set: a work folder
# with the dense song of bench-load (1,000,000 notes) in it, a private Xvfb server the
# player is shown on, and with BUSY=1 one busy loop per processor beside it. All of it
# ends when the script does.
: "${SWAPCOUNT:?set SWAPCOUNT to a swapcount.so (cc -shared -fPIC -O2 -o swapcount.so swapcount.c -ldl)}"
command -v Xvfb > /dev/null || {
    echo "Xvfb is not installed"
    exit 1
}
work=$(mktemp -d)
xvfb=""
busy=()
stopDenseWindow() {
    [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    rm -rf "$work"
}
trap stopDenseWindow EXIT
"$build/bench-load" --write-dense "$work/dense.mid"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb
unset XAUTHORITY
if [ "${BUSY:-0}" = 1 ]; then
    for ((i = 0; i < $(nproc); i++)); do
        (while :; do :; done) &
        busy+=($!)
    done
    echo "beside ${#busy[@]} busy loops"
fi

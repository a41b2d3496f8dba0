# Sourced by the desktop benchmarks: a display of their own (Xvfb on a free number,
# with openbox when installed), and stopping what they started by pid on exit.
# The caller sets `name` (for messages) and `work` (a temporary folder, removed at
# exit), may set app_pid and `screen_size` (WIDTHxHEIGHT, default 2560x1440), and
# calls start_desktop.

xvfb_pid=""
wm_pid=""
app_pid=""

stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
    stop_pid "$app_pid"
    stop_pid "$wm_pid"
    stop_pid "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# A display number nobody holds: Xvfb refuses a number in use and ends, so a number
# taken in the meantime is simply skipped.
start_display() {
    local n
    for n in $(seq 140 199); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${screen_size:-2560x1440}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
            if DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        stop_pid "$xvfb_pid"
        xvfb_pid=""
    done
    echo "$name: no free display number" >&2
    exit 1
}

start_desktop() {
    start_display
    if command -v openbox >/dev/null; then
        openbox >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        sleep 1
    fi
}

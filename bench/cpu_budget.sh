#!/usr/bin/env bash
# How much of one core the desktop program takes while it watches the simulated sky
# and nothing else happens, with every window open: at 640 x 480 and at 1920 x 1080.
# Run by hand (not by ctest); it prints the figures and asserts nothing.
#
# Usage: bench/cpu_budget.sh [BINARY]   (default: build/scopecam)
# Environment: WARMUP seconds before measuring (default 5), SPAN seconds measured
# (default 20), PERF_OUT a file name prefix: when set, perf records the program over
# each span into PREFIX.WIDTHxHEIGHT (for perf report), PREFS a preferences file each
# run starts from (de-Bayering on, say), ARGS more arguments for the program (split at
# spaces, e.g. "--bayer grbg").
#
# It starts its own Xvfb on a free display number (and openbox when installed), runs
# the program with preferences of its own, opens the windows with the View menu's
# shortcuts (Ctrl+1 .. Ctrl+6) through xdotool, reads the program's user and system
# time from /proc/PID/stat over the span, and stops what it started by pid.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/scopecam}
warmup=${WARMUP:-5}
span=${SPAN:-20}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "cpu_budget: $tool is not installed (scripts/setup installs it)" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "cpu_budget: no program at $binary (scripts/build scopecam)" >&2; exit 2; }

work=$(mktemp -d)
name=cpu_budget
. "$root/bench/desktop_session.sh"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_nanos() { date +%s%N; }

# Runs the program with the arguments given, opens every window when asked, and prints
# its share of one core in per cent.
measure() {
    local label=$1 open_all=$2
    shift 2
    mkdir -p "$work/config-$label/scopecam"
    if [ -n "${PREFS:-}" ]; then cp "$PREFS" "$work/config-$label/scopecam/preferences"; fi
    # shellcheck disable=SC2086
    XDG_CONFIG_HOME="$work/config-$label" "$binary" --camera sim ${ARGS:-} "$@" >"$work/$label.log" 2>&1 &
    app_pid=$!
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | tail -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || { echo "cpu_budget: the program ended: $(cat "$work/$label.log")" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "cpu_budget: the program showed no window" >&2; exit 1; }
    if [ "$open_all" = yes ]; then
        sleep 1
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
        for key in 1 2 3 4 5 6; do
            xdotool key --clearmodifiers "ctrl+$key"
            sleep 0.3
        done
    fi
    sleep "$warmup"
    local hz t0 c0 t1 c1
    hz=$(getconf CLK_TCK)
    local perf_pid=""
    if [ -n "${PERF_OUT:-}" ]; then
        perf record -q -g -p "$app_pid" -o "$PERF_OUT.${label%%,*}" >/dev/null 2>&1 &
        perf_pid=$!
    fi
    t0=$(now_nanos); c0=$(cpu_ticks "$app_pid")
    sleep "$span"
    t1=$(now_nanos); c1=$(cpu_ticks "$app_pid")
    if [ -n "$perf_pid" ]; then
        kill -INT "$perf_pid" 2>/dev/null || true
        wait "$perf_pid" 2>/dev/null || true
    fi
    local windows
    windows=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l || true)
    stop_pid "$app_pid"
    app_pid=""
    awk -v c="$((c1 - c0))" -v hz="$hz" -v ns="$((t1 - t0))" -v label="$label" -v windows="$windows" \
        'BEGIN { printf "%-34s %6.1f %% of one core  (%d desktop windows shown, %.1f s measured)\n",
                 label, 100.0 * c / hz / (ns / 1e9), windows, ns / 1e9 }'
}

start_desktop

echo "scopecam CPU share on the simulated sky, idle observer ($(nproc) cores, display $DISPLAY)"
measure "640x480, every window open" yes
measure "1920x1080, every window open" yes --frame-size 1920x1080

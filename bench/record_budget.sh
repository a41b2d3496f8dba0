#!/usr/bin/env bash
# Records the simulated sky on the desktop program and checks that the movie holds
# every frame the camera delivered: 640 x 480 at 200 frames a second and 1920 x 1080
# at 60, ten seconds each. For each it prints the frames ffprobe counts in the SER
# file, the frames the camera delivered over the movie's span (from the timestamps in
# the SER trailer), the longest gap between timestamps, what the program reported as
# dropped, and the program's share of one core. Run by hand; it asserts nothing.
#
# Usage: bench/record_budget.sh [BINARY]   (default: build/scopecam)
# Environment: SECONDS_RECORDED (default 10). Needs about 6 GB free in $TMPDIR.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/scopecam}
seconds=${SECONDS_RECORDED:-10}

for tool in Xvfb xdotool ffprobe od; do
    command -v "$tool" >/dev/null || { echo "record_budget: $tool is not installed (scripts/setup installs it)" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "record_budget: no program at $binary (scripts/build scopecam)" >&2; exit 2; }

work=$(mktemp -d)
name=record_budget
. "$root/bench/desktop_session.sh"

# Little-endian unsigned integer of `bytes` bytes at offset in file.
read_uint() { od -An -t "u$3" -j "$2" -N "$3" --endian=little "$1" | tr -d ' '; }

# Prints one line for a recording of the given size and rate.
record() {
    local size=$1 rate=$2 label="$1 at $2 fps"
    local folder="$work/movies-$rate"
    mkdir -p "$folder" "$work/config-$rate"
    local t0 t1
    t0=$(date +%s%N)
    # The subshell's `times` gives the user and system time of its one child.
    (
        XDG_CONFIG_HOME="$work/config-$rate" "$binary" --camera sim --frame-size "$size" --sky-fps "$rate" \
            --record "$seconds" --movie-folder "$folder" >"$work/log-$rate" 2>&1 || true
        times >"$work/times-$rate"
    )
    tail -n 1 "$work/times-$rate" | tr 'ms' '  ' | awk '{ print 60 * $1 + $2 + 60 * $3 + $4 }' >"$work/time-$rate"
    t1=$(date +%s%N)
    local movie
    movie=$(ls "$folder"/*.ser 2>/dev/null | head -n 1 || true)
    if [ -z "$movie" ]; then
        echo "$label: no movie was written: $(cat "$work/log-$rate")"
        return
    fi
    local counted frames width height colour depth planes frame_bytes trailer
    counted=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
              -of csv=p=0 "$movie")
    colour=$(read_uint "$movie" 18 4)
    width=$(read_uint "$movie" 26 4)
    height=$(read_uint "$movie" 30 4)
    depth=$(read_uint "$movie" 34 4)
    frames=$(read_uint "$movie" 38 4)
    planes=1; [ "$colour" -ge 100 ] && planes=3
    frame_bytes=$((width * height * planes * ((depth + 7) / 8)))
    trailer=$((178 + frames * frame_bytes))
    # Timestamps in 100 ns steps: the span and the longest gap between neighbours.
    od -An -t u8 -w8 -j "$trailer" -N $((8 * frames)) --endian=little "$movie" |
        awk -v rate="$rate" -v counted="$counted" -v frames="$frames" -v label="$label" \
            -v dropped="$(grep -o '[0-9]* frames\? dropped' "$work/log-$rate" | grep -o '^[0-9]*' || echo 0)" \
            -v cpu="$(cat "$work/time-$rate")" -v wall="$(( (t1 - t0) / 1000000 ))" '
            NR == 1 { first = $1 }
            NR > 1 && $1 - last > gap { gap = $1 - last }
            { last = $1 }
            END {
                span = (last - first) / 1e7
                delivered = int(span * rate + 0.5) + 1
                printf "%-22s %6d frames in the movie (ffprobe %s), %6d delivered over %.2f s, longest gap %.1f ms, %s reported dropped, %5.1f %% of one core\n",
                       label, frames, counted, delivered, span, gap / 1e4, dropped ? dropped : 0, 100 * cpu / (wall / 1000)
            }'
    rm -rf "$folder"
}

start_desktop

echo "scopecam recording the simulated sky for $seconds s ($(nproc) cores, display $DISPLAY)"
record 640x480 200
record 1920x1080 60

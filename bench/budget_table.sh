#!/usr/bin/env bash
# The pipeline's speed budgets in one table: the benchmarks behind each figure are run
# interleaved (one program after the other) for three rounds, each figure is the median
# of its rounds, and memcpy of the same frame, measured in the same rounds, gives the
# ratios. Run by hand on a quiet machine (not by ctest); it prints and asserts nothing.
#
# Usage: bench/budget_table.sh [BUILD]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench="$build/bench"
for b in bench_pipeline bench_debayer bench_fft bench_sky; do
    [ -x "$bench/$b" ] || { echo "budget_table: no $bench/$b (scripts/build)" >&2; exit 2; }
done
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for round in 1 2 3; do
    "$bench/bench_pipeline" --benchmark_format=json --benchmark_out="$work/pipeline.$round.json" \
        --benchmark_filter='BM_WholePipelinePass/.*/debayer:2/focus:256|BM_MemcpyFrame|BM_PipelineStep/width:1920/height:1080/step:2$' \
        >/dev/null 2>&1
    "$bench/bench_debayer" --benchmark_format=json --benchmark_out="$work/debayer.$round.json" \
        --benchmark_filter='BM_MemcpyFrame/w:1920|BM_Debayerize/w:1920/h:1080/alg:[12]/vector:1' >/dev/null 2>&1
    "$bench/bench_fft" --benchmark_format=json --benchmark_out="$work/fft.$round.json" \
        --benchmark_filter='rfft2d/(ours|fftw|fftw_oop)/(128|256)/' >/dev/null 2>&1
    "$bench/bench_sky" --benchmark_format=json --benchmark_out="$work/sky.$round.json" \
        --benchmark_filter='RenderSky/video(640x480|1920x1080)Colour' >/dev/null 2>&1
done

"$python" - "$work" <<'EOF'
import glob, json, statistics, sys

work = sys.argv[1]
times = {}  # name -> [cpu time in microseconds, one a round]
for path in sorted(glob.glob(work + "/*.json")):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        times.setdefault(b["run_name"], []).append(b["cpu_time"] * scale)

def median(pattern):
    found = [v for k, v in times.items() if k == pattern]
    if not found:
        raise SystemExit("budget_table: no figure for " + pattern)
    return statistics.median(found[0])

def fastest(pattern):
    return min(v for k, vs in times.items() if k.startswith(pattern) for v in vs)

rows = []
def row(figure, value, unit, ratio, budget):
    rows.append((figure, value, unit, ratio, budget))

m640 = median("BM_MemcpyFrame/640/480")
m1080 = median("BM_MemcpyFrame/1920/1080")
p640 = median("BM_WholePipelinePass/width:640/height:480/debayer:2/focus:256")
p1080 = median("BM_WholePipelinePass/width:1920/height:1080/debayer:2/focus:256")
remap = median("BM_PipelineStep/width:1920/height:1080/step:2")
dm = median("BM_MemcpyFrame/w:1920/h:1080")
bil = median("BM_Debayerize/w:1920/h:1080/alg:1/vector:1")
lap = median("BM_Debayerize/w:1920/h:1080/alg:2/vector:1")
row("whole pass 640x480, Laplacian, focus 256", p640 / 1e3, "ms", p640 / m640, "0.8 ms")
row("whole pass 1920x1080, Laplacian, focus 256", p1080 / 1e3, "ms", p1080 / m1080, "4.5 ms (8x memcpy)")
row("remap with value, 1920x1080", remap / 1e3, "ms", remap / m1080, "1.2 ms (2x memcpy)")
row("de-Bayer bilinear, 1920x1080", bil / 1e3, "ms", bil / dm, "1.3x memcpy")
row("de-Bayer Laplacian, 1920x1080", lap / 1e3, "ms", lap / dm, "1.8x memcpy")
for n, budget in (("128", "1.0x FFTW"), ("256", "1.1x FFTW")):
    ours = median(f"rfft2d/ours/{n}/{7 if n == '128' else 8}/repeats:3")
    fftw = min(median(f"rfft2d/fftw/{n}/{7 if n == '128' else 8}/repeats:3"),
               median(f"rfft2d/fftw_oop/{n}/{7 if n == '128' else 8}/repeats:3"))
    row(f"FFT {n} square", ours, "us", ours / fftw, budget)
row("simulated sky 640x480", median("RenderSky/video640x480Colour") / 1e3, "ms", None, "0.3 ms")
row("simulated sky 1920x1080", median("RenderSky/video1920x1080Colour") / 1e3, "ms", None, "2 ms")

print("| figure | median of 3 | ratio | budget |")
print("|---|---|---|---|")
for figure, value, unit, ratio, budget in rows:
    ratio_text = "" if ratio is None else f"{ratio:.2f}x"
    print(f"| {figure} | {value:.3f} {unit} | {ratio_text} | {budget} |")
print(f"\nmemcpy of the frame: 640x480 {m640:.1f} us, 1920x1080 {m1080:.1f} us (CPU time, medians)")
EOF

#!/usr/bin/env bash
# A minute of each program recorded headless on the virtual clock, in 4:3 and native frames:
# wall seconds and GIF bytes, beside the same run without a recording, and their ratio.
#   tests/benchmarks/recording_bench.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
ninja -C "$build" tavik vortelan >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/data/english.txt" "$repo/data/tavik.cfg" "$work/"
cd "$work"
ticks=1093  # 60 seconds at 1193182/65536 ticks a second

runs=5  # each figure is the fastest of these, as other work on the machine only adds time

# Wall seconds of the fastest of $runs headless runs of the program with the given options.
seconds() {
    local start end best=""
    for _ in $(seq $runs); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    done
    echo "scale=3; $best / 1000000000" | bc
}

# One program at both recorded sizes, beside the same run without a recording.
measure() {
    local name=$1 binary=$2
    shift 2
    local plain recorded size
    plain=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks "$@")
    for size in 4:3 native; do
        recorded=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks \
            --record="$name.gif" --record-size=$size "$@")
        printf '%-9s %-6s %d ticks: recorded %6.3f s wall, %8d bytes (without recording %6.3f s): %4.1fx\n' \
            "$name" "$size" "$ticks" "$recorded" "$(stat -c %s "$name.gif")" "$plain" \
            "$(echo "scale=2; $recorded / $plain" | bc)"
    done
}

measure tavik "$build/tavik/tavik" -- english.txt
measure vortelan "$build/vortelan/vortelan"

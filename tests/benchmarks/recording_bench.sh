#!/usr/bin/env bash
# A minute of each program recorded headless on the virtual clock: wall seconds and GIF bytes,
# beside the same run without a recording.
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

# Wall seconds of one headless run of the program with the given options.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc
}

measure() {
    local name=$1 binary=$2
    shift 2
    local plain recorded
    plain=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks "$@")
    recorded=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks \
        --record="$name.gif" "$@")
    printf '%-9s %d ticks: recorded %6.3f s wall, %8d bytes (without recording %6.3f s)\n' \
        "$name" "$ticks" "$recorded" "$(stat -c %s "$name.gif")" "$plain"
}

measure tavik "$build/tavik/tavik" -- english.txt
measure vortelan "$build/vortelan/vortelan"

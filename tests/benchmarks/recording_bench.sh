#!/usr/bin/env bash
# A minute of each program recorded headless on the virtual clock, in 4:3 and native frames:
# wall seconds beside the same run without a recording and their ratio; the GIF's bytes beside
# those gifsicle -O3 makes of the same file and their ratio; and how often the recorded run reads
# the wall clock (calls of clock_gettime, counted by a library preloaded into the run).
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

have_gifsicle=1
if ! command -v gifsicle >/dev/null; then
    have_gifsicle=0
    echo "recording_bench.sh: gifsicle is missing (Debian's gifsicle, installed by" \
        "./install-deps.sh test): the GIF sizes are printed without gifsicle -O3's beside them" >&2
fi

# Counts the program's calls of clock_gettime and prints the count on standard error at its end.
cat >clock_count.c <<'END'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
static unsigned long calls;
int clock_gettime(clockid_t id, struct timespec *ts) {
    static int (*real)(clockid_t, struct timespec *);
    if (!real) real = (int (*)(clockid_t, struct timespec *))dlsym(RTLD_NEXT, "clock_gettime");
    ++calls;
    return real(id, ts);
}
__attribute__((destructor)) static void report(void) { fprintf(stderr, "%lu\n", calls); }
END
cc -shared -fPIC -O2 -o clock_count.so clock_count.c -ldl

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

# gifsicle -O3's bytes of a GIF and ours against them; a dash without gifsicle.
beside_gifsicle() {
    if [ "$have_gifsicle" = 0 ]; then
        echo "-"
        return
    fi
    gifsicle -O3 "$1" -o optimised.gif 2>/dev/null
    local ours theirs
    ours=$(stat -c %s "$1")
    theirs=$(stat -c %s optimised.gif)
    printf '%d, ours %.3fx' "$theirs" "$(echo "scale=4; $ours / $theirs" | bc)"
}

# One program at both recorded sizes, beside the same run without a recording.
measure() {
    local name=$1 binary=$2
    shift 2
    local plain recorded size reads
    plain=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks "$@")
    for size in 4:3 native; do
        local options=(--display=none --clock=virtual --run-ticks=$ticks --record="$name.gif"
            --record-size="$size" "$@")
        recorded=$(seconds "$binary" "${options[@]}")
        reads=$(LD_PRELOAD="$work/clock_count.so" "$binary" "${options[@]}" 2>&1 >/dev/null)
        printf '%-8s %-6s recorded %5.3f s, without %5.3f s: %4.1fx;' "$name" "$size" \
            "$recorded" "$plain" "$(echo "scale=2; $recorded / $plain" | bc)"
        printf ' GIF %7d bytes, gifsicle -O3 %s; clock_gettime calls %s\n' \
            "$(stat -c %s "$name.gif")" "$(beside_gifsicle "$name.gif")" "$reads"
    done
}

echo "$ticks ticks of each program, headless on the virtual clock"
measure tavik "$build/tavik/tavik" -- english.txt
measure vortelan "$build/vortelan/vortelan"

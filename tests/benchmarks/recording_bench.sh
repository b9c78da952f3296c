#!/usr/bin/env bash
# A minute of each program recorded headless on the virtual clock, in 4:3 and native frames:
# wall seconds beside the same run without a recording and their ratio; the GIF's bytes beside
# those gifsicle -O3 makes of the same file and their ratio; and how often the recorded run reads
# the wall clock (calls of clock_gettime, counted by a library preloaded into the run).
#   tests/benchmarks/recording_bench.sh [BUILD-FOLDER]     (default: build)
#   ONLY_TARGETS=1      only what the targets compare: tavik at both sizes, vortelan at 4:3 (the
#                       default), no count of clock reads
#   TARGETS_FILE=FILE   the targets as rows for speed_targets.sh (target_row.sh)
#   WRITE_DOCS=1        also write the figures into docs/performance.md (block recording_bench,
#                       through tools/update_doc_block.py)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tests/benchmarks/target_row.sh"
only_targets=${ONLY_TARGETS:-}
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

# The bytes gifsicle -O3 makes of a GIF; none without gifsicle.
gifsicle_bytes() {
    [ "$have_gifsicle" = 1 ] || return 0
    gifsicle -O3 "$1" -o optimised.gif 2>/dev/null
    stat -c %s optimised.gif
}

# The figures as rows of docs/performance.md's table.
doc_rows=()

# One program at the given recorded sizes (comma-separated), beside the same run without a
# recording; tavik's GIFs and both programs' 4:3 recorded runs are targets.
measure() {
    local name=$1 sizes=$2 binary=$3
    shift 3
    local plain recorded size reads="" bytes theirs beside
    plain=$(seconds "$binary" --display=none --clock=virtual --run-ticks=$ticks "$@")
    for size in ${sizes//,/ }; do
        local options=(--display=none --clock=virtual --run-ticks=$ticks --record="$name.gif"
            --record-size="$size" "$@")
        recorded=$(seconds "$binary" "${options[@]}")
        [ -n "$only_targets" ] ||
            reads=$(LD_PRELOAD="$work/clock_count.so" "$binary" "${options[@]}" 2>&1 >/dev/null)
        bytes=$(stat -c %s "$name.gif")
        theirs=$(gifsicle_bytes "$name.gif")
        beside=-
        [ -z "$theirs" ] || beside="$theirs, ours $(echo "scale=3; $bytes / $theirs" | bc)x"
        printf '%-8s %-6s recorded %5.3f s, without %5.3f s: %4.1fx;' "$name" "$size" \
            "$recorded" "$plain" "$(echo "scale=2; $recorded / $plain" | bc)"
        printf ' GIF %7d bytes, gifsicle -O3 %s%s\n' "$bytes" "$beside" \
            "${reads:+; clock_gettime calls $reads}"
        doc_rows+=("$(printf '| %s | %s | %.3f s | %.3f s | %.1f | %.2f MB | %s | %s | %s |' \
            "$name" "$size" "$recorded" "$plain" "$(echo "scale=3; $recorded / $plain" | bc)" \
            "$(echo "scale=4; $bytes / 1000000" | bc)" \
            "${theirs:+$(printf '%.2f MB' "$(echo "scale=4; $theirs / 1000000" | bc)")}" \
            "${theirs:+$(printf '%.3f' "$(echo "scale=4; $bytes / $theirs" | bc)")}" "${reads:--}")")
        if [ "$size" = 4:3 ]; then
            target_row "recording $name a minute, 4:3 (wall time)" "$recorded" "$plain" 3 \
                "$(printf '%.3f s' "$recorded")" "$(printf 'without: %.3f s' "$plain")"
        fi
        if [ "$name" = tavik ] && [ -n "$theirs" ]; then
            target_row "tavik's GIF, $size" "$bytes" "$theirs" 1.1 "$bytes bytes" \
                "gifsicle -O3: $theirs"
        fi
    done
}

echo "$ticks ticks of each program, headless on the virtual clock"
measure tavik 4:3,native "$build/tavik/tavik" -- english.txt
if [ -n "$only_targets" ]; then
    measure vortelan 4:3 "$build/vortelan/vortelan"
else
    measure vortelan 4:3,native "$build/vortelan/vortelan"
fi
if [ "${WRITE_DOCS:-}" = 1 ]; then
    {
        echo "| program | frames | recorded | without | ratio | GIF | \`gifsicle -O3\` |" \
            "ours / theirs | \`clock_gettime\` calls |"
        echo "|---|---|---|---|---|---|---|---|---|"
        printf '%s\n' "${doc_rows[@]}"
    } | "$repo/tools/update_doc_block.py" "$repo/docs/performance.md" recording_bench \
        --by tests/benchmarks/recording_bench.sh \
        --mode "$ticks ticks, the fastest of $runs runs${only_targets:+, targets only}"
fi

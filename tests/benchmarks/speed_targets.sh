#!/usr/bin/env bash
# Every speed target beside its reference, from the build users run: the native programs as
# run.sh and the Debian package build them (RelWithDebInfo) and the site as web.sh builds it.
# Builds both (a build folder of another type is refused), runs the scripts that measure the
# targets in their targets-only mode (host_cpu.sh, recording_bench.sh, page_cpu.py), the
# rotating rings against their reference (the benchmarks program) and the start beside deco and
# munch (start_bench.sh), and ends with one table:
# what, ours, its reference, the ratio, the target, met or not. About ten minutes.
#   tests/benchmarks/speed_targets.sh [BUILD-FOLDER]     (default: build)
#   WRITE_DOCS=1   also write the table into docs/performance.md (block speed_targets, through
#                  tools/update_doc_block.py); the scripts it runs write none of theirs, as
#                  they measure only the targets here
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build}
benchmarks=$repo/tests/benchmarks
source "$benchmarks/target_row.sh"

# Everything the measurements start, checked before any of them runs, so that a missing tool
# is named here and not found halfway.
missing=()
for tool in chromium Xvfb tmux xterm cmatrix gifsicle xdotool emcc; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
/usr/bin/python3 -c 'import PIL, websocket' 2>/dev/null ||
    missing+=("Debian's python3 modules PIL and websocket (python3-pil, python3-websocket)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "speed_targets.sh: missing, so nothing was measured: ${missing[*]};" \
        "./install-deps.sh test installs them" >&2
    exit 1
fi

# The build users run, or a refusal to measure another.
if [ -f "$build/CMakeCache.txt" ]; then
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
    if [ "$type" != RelWithDebInfo ]; then
        echo "speed_targets.sh: $build is a ${type:-no-type} build; run.sh and the package" \
            "build RelWithDebInfo, so the targets are measured on that (name another folder)" >&2
        exit 1
    fi
fi
export TARGETS_FILE
TARGETS_FILE=$(mktemp)
log=$(mktemp)
trap 'rm -f "$TARGETS_FILE" "$log"' EXIT
# Each step says only what went wrong.
if [ ! -f "$build/CMakeCache.txt" ] &&
    ! cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
    cat "$log" >&2
    echo "speed_targets.sh: configuring $build failed" >&2
    exit 1
fi
build=$(cd "$build" && pwd)
echo "Building $build (RelWithDebInfo) and the site in $repo/build-web"
cmake --build "$build" --target tavik vortelan benchmarks first_picture >"$log" 2>&1 ||
    { cat "$log" >&2; echo "speed_targets.sh: the build of $build failed" >&2; exit 1; }
"$repo/web.sh" >"$log" 2>&1 ||
    { cat "$log" >&2; echo "speed_targets.sh: ./web.sh failed to build the site" >&2; exit 1; }
failed=()
# measure NAME COMMAND...: one measurement, its output shown as it comes; a failure is named
# under the table.
measure() {
    local name=$1
    shift
    echo
    echo "== $name"
    (unset WRITE_DOCS; "$@") || failed+=("$name (exit status $?; its output is above)")
}

# The median of five interleaved repetitions of the rings and of their reference, CPU time.
rings() {
    local medians
    medians=$("$build/tests/benchmarks" --benchmark_filter='^BM_RotatingRings(Run|Array)$' \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"?$/ { gsub(/"/, "", $1); print $1, $4 }')
    echo "$medians"
    local run array
    run=$(awk '$1 == "BM_RotatingRingsRun_median" { print $2 }' <<<"$medians")
    array=$(awk '$1 == "BM_RotatingRingsArray_median" { print $2 }' <<<"$medians")
    [ -n "$run" ] && [ -n "$array" ] || return 1
    target_row "rotating rings effect, 50 passes (median CPU)" "$run" "$array" 1.2 \
        "$(printf '%.0f us' "$run")" "$(printf 'reference: %.0f us' "$array")"
}

measure "terminal and window CPU (host_cpu.sh, three windows of 30 s after 12)" \
    env ONLY_TARGETS=1 MEASURE_SECONDS=30 "$benchmarks/host_cpu.sh" "$build"
measure "recording (recording_bench.sh)" env ONLY_TARGETS=1 "$benchmarks/recording_bench.sh" "$build"
measure "the page (page_cpu.py)" /usr/bin/python3 "$benchmarks/page_cpu.py" \
    --site "$repo/build-web" --only-targets --targets "$TARGETS_FILE"
measure "rotating rings (benchmarks)" rings
measure "start (start_bench.sh)" "$benchmarks/start_bench.sh" "$build"

echo
echo "Speed targets ($build, RelWithDebInfo; the page from $repo/build-web):"
{
    printf 'what\tours\treference\tratio\ttarget\tmet\n'
    cat "$TARGETS_FILE"
} | column -t -s $'\t' | sed 's/^/  /'
if [ "${WRITE_DOCS:-}" = 1 ]; then
    {
        echo "| what | ours | reference | ratio | target | met |"
        echo "|---|---|---|---|---|---|"
        sed 's/\t/ | /g; s/^/| /; s/$/ |/' "$TARGETS_FILE"
        for missing in "${failed[@]}"; do echo; echo "Not measured: $missing."; done
    } | "$repo/tools/update_doc_block.py" "$repo/docs/performance.md" speed_targets \
        --by tests/benchmarks/speed_targets.sh --mode "$(basename "$build"), RelWithDebInfo"
fi
if [ ${#failed[@]} -gt 0 ]; then
    printf 'speed_targets.sh: not measured, so missing from the table: %s\n' "${failed[@]}" >&2
    exit 1
fi

#!/usr/bin/env bash
# A program's start beside xscreensaver's deco and munch, which start at every idle as a saver
# does: from exec to the first picture in a window under Xvfb (the first moment the window is
# mapped and not of one colour, as an X client sees it, tests/benchmarks/first_picture), the
# peak resident size one second after that picture, and the wall time of a headless run of one
# tick with its page faults and the shared libraries it maps. Each figure is taken RUNS times
# (default 3), each time the median of STARTS starts (default 7) for the window or the mean of
# 100 runs (perf stat) for the headless run, and printed as the median of the RUNS with their
# spread, lowest to highest.
# Usage: tests/benchmarks/start_bench.sh [BUILD-FOLDER]   (default: build)
#   TARGETS_FILE=FILE   the targets as rows for speed_targets.sh (target_row.sh)
#   WRITE_DOCS=1        also write the table into docs/performance.md (block start_bench,
#                       through tools/update_doc_block.py)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tests/benchmarks/target_row.sh"
build=$(cd "${1:-$repo/build}" && pwd)
vortelan=$build/vortelan/vortelan
tavik=$build/tavik/tavik
first_picture=$build/tests/first_picture
hacks=/usr/libexec/xscreensaver
runs=${RUNS:-3}
starts=${STARTS:-7}

missing=()
for tool in Xvfb perf; do command -v "$tool" >/dev/null || missing+=("$tool"); done
for file in "$vortelan" "$tavik" "$first_picture" "$hacks/deco" "$hacks/munch"; do
    [ -x "$file" ] || missing+=("$file")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "start_bench.sh: missing, so nothing was measured: ${missing[*]};" \
        "build the tests and run ./install-deps.sh test" >&2
    exit 1
fi

work=$(mktemp -d)
server=""
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A fresh Xvfb for each round, so that what one round leaves on the server weighs on no other.
start_xvfb() {
    [ -z "$server" ] || { kill "$server"; wait "$server" 2>/dev/null || true; }
    rm -f "$work/display"
    # -noreset: between two starts no client is connected, and a server resetting then refuses
    # the next one.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    server=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "start_bench.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -n1 "$work/display")
}
export SDL_AUDIODRIVER=dummy
cp "$repo/data/tavik.cfg" "$repo/data/english.txt" "$work/"

# median: the middle of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# summary FIGURES...: "median (lowest-highest)".
summary() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
        END { printf "%s (%s-%s)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# window_run PROGRAM ARGS...: one run, the medians of its starts: "MS PEAK-KB".
window_run() {
    local i
    for i in $(seq "$starts"); do
        (cd "$work" && "$first_picture" 1 "$@") || return 1
    done >"$work/starts"
    echo "$(cut -d' ' -f1 "$work/starts" | median) $(cut -d' ' -f2 "$work/starts" | median)"
}

# one_tick_run PROGRAM ARGS...: one run, 100 runs under perf stat: "MEAN-MS PAGE-FAULTS".
one_tick_run() {
    perf stat -r 100 -e page-faults "$@" 2>"$work/perf" >/dev/null
    awk '$2 == "page-faults" { gsub(/[^0-9]/, "", $1); faults = $1 }
         /seconds time elapsed/ { ms = $1 * 1000 }
         END { printf "%.2f %d\n", ms, faults }' "$work/perf"
}

# mapped_libraries ARGS...: the shared libraries vortelan maps half a second into a run.
mapped_libraries() {
    "$vortelan" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 0.5
    grep -o '/[^ ]*\.so[^ ]*' "/proc/$pid/maps" | sort -u | wc -l
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# The cases: a name and the command of one run; every case runs once per round, the rounds one
# after another, so that a slow moment of the machine falls on every case alike.
names=("vortelan window" "tavik window" "xscreensaver deco" "xscreensaver munch"
       "vortelan headless, one tick" "exec of /bin/true")
declare -A command=(
    ["vortelan window"]="window_run $vortelan --display=window"
    ["tavik window"]="window_run $tavik --display=window english.txt"
    ["xscreensaver deco"]="window_run $hacks/deco"
    ["xscreensaver munch"]="window_run $hacks/munch"
    ["vortelan headless, one tick"]="one_tick_run $vortelan --display=none --clock=virtual --run-ticks=1"
    ["exec of /bin/true"]="one_tick_run /bin/true"
)
declare -A first second
for round in $(seq "$runs"); do
    echo "round $round of $runs"
    start_xvfb
    for name in "${names[@]}"; do
        if ! read -r a b < <(${command[$name]}); then
            kill -0 "$server" 2>/dev/null || echo "start_bench.sh: Xvfb $DISPLAY ended:" \
                "$(tail -n3 "$work/xvfb.log")" >&2
            echo "start_bench.sh: $name did not run" >&2
            exit 1
        fi
        first[$name]+="$a "
        second[$name]+="$b "
    done
done
# figure NAME 1|2: the median and spread of a case's first or second figure.
figure() {
    local -a values
    if [ "$2" = 1 ]; then read -r -a values <<<"${first[$1]}"; else read -r -a values <<<"${second[$1]}"; fi
    summary "${values[@]}"
}
mid() { figure "$1" "$2" | cut -d' ' -f1; }

headless_libraries=$(mapped_libraries --display=none)
window_libraries=$(mapped_libraries --display=window)
rows=()
for name in "${names[@]:0:4}"; do
    rows+=("$name|first picture $(figure "$name" 1) ms|peak RSS $(figure "$name" 2) KB")
done
for name in "${names[@]:4:2}"; do
    rows+=("$name|$(figure "$name" 1) ms|$(figure "$name" 2) page faults")
done
echo
echo "Start ($runs rounds; median (lowest-highest) of the rounds):"
printf '  %-30s %-36s %s\n' "what" "time" "memory"
for row in "${rows[@]}"; do
    IFS='|' read -r what time memory <<<"$row"
    printf '  %-30s %-36s %s\n' "$what" "$time" "$memory"
done
echo "  vortelan maps $headless_libraries shared libraries headless, $window_libraries in a window"

target_row "first picture in a window, vortelan (exec to picture)" \
    "$(mid "vortelan window" 1)" "$(mid "xscreensaver deco" 1)" 1.0 \
    "$(mid "vortelan window" 1) ms" "deco: $(mid "xscreensaver deco" 1) ms"
target_row "headless run of one tick, vortelan" "$(mid "vortelan headless, one tick" 1)" 2 1.0 \
    "$(mid "vortelan headless, one tick" 1) ms" "goal: 2 ms (/bin/true: $(mid "exec of /bin/true" 1) ms)"
target_row "peak RSS in a window, vortelan" "$(mid "vortelan window" 2)" 8192 1.0 \
    "$(mid "vortelan window" 2) KB" "goal: 8192 KB (deco: $(mid "xscreensaver deco" 2) KB)"

if [ "${WRITE_DOCS:-}" = 1 ]; then
    {
        echo "| what | time | memory |"
        echo "|---|---|---|"
        for row in "${rows[@]}"; do echo "| ${row//|/ | } |"; done
        echo
        echo "Median of $runs rounds (lowest-highest); a window figure is the median of $starts" \
            "starts, a headless one the mean of 100 runs. vortelan maps $headless_libraries" \
            "shared libraries headless and $window_libraries in a window."
    } | "$repo/tools/update_doc_block.py" "$repo/docs/performance.md" start_bench \
        --by tests/benchmarks/start_bench.sh --mode "$(basename "$build")"
fi

#!/usr/bin/env bash
# CPU seconds per wall second with the real clock: vortelan's procession in each host (headless,
# window under Xvfb, terminal in tmux as blocks and as sixel pixels, in kitty under Xvfb as kitty
# graphics pixels, with kitty's own CPU beside it) beside a plain busy poll;
# then the window alone, program and Xvfb, for the procession in a 640x480 window and
# fullscreen on 1920x1080 and 3840x2160 screens, for the still screens (vortelan's final wait,
# tavik's settings screen), for tavik's busiest effect (the pulsing boxes) in a 640x480 window
# and fullscreen on 3840x2160 and for each of tavik's effects, paced, in a 640x480 window; the
# procession in a 640x480 window on Wayland (a headless sway drawing with pixman, as nobody
# when run as root: sway will not run as root), program and compositor, at output scales 1 and
# 2; the procession as sixel in xterm as a VT340 beside cmatrix in the same xterm, each program
# and its xterm; then the targets beside what they ask (sixel and kitty graphics against blocks,
# sixel in xterm against cmatrix in xterm, 3840x2160 against 640x480 for both programs, Wayland
# against X, the shared libraries a headless run maps and its start time); then the cost of one
# window presentation and one terminal frame.
# Every figure is the median of three consecutive windows of MEASURE_SECONDS (10 by default)
# each, shown with the spread of the three, from the scheduler's nanoseconds of every thread.
# Usage: tests/benchmarks/host_cpu.sh [BUILD-FOLDER]   (default: build)
#   BEFORE=FOLDER                a build to show the libraries and start time of beside
#   WINDOW_ENV="NAME=VALUE ..."  extra environment for the windowed programs (e.g. to compare
#                                SDL_RENDER_DRIVER or LP_NUM_THREADS settings)
#   EFFECTS="1 2 ..."            tavik's effects to measure (default: all ten)
#   ONLY_TARGETS=1               only what the targets compare: the terminal as blocks, as
#                                sixel and as kitty graphics, the procession and the pulsing
#                                boxes in a 640x480 window and fullscreen on 3840x2160; then the
#                                targets alone
#   TARGETS_FILE=FILE            the targets as rows for speed_targets.sh (target_row.sh)
#   PROFILE=1                    also where the two windows of the targets spend, by function,
#                                and what they send a picture (window_profile.sh)
#   WRITE_DOCS=1                 also write the figures into docs/performance.md (block
#                                host_cpu, through tools/update_doc_block.py)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tests/benchmarks/target_row.sh"
only_targets=${ONLY_TARGETS:-}
build=$(cd "${1:-$repo/build}" && pwd)
vortelan=$build/vortelan/vortelan
tavik=$build/tavik/tavik
benchmarks=$build/tests/benchmarks
settle_s=${SETTLE_SECONDS:-12}   # the sieve is over after about 9 s; the procession takes 99 s
measure_s=${MEASURE_SECONDS:-10}
windows=3
effects=${EFFECTS:-1 2 3 4 5 6 7 8 9 10}
read -r -a window_env <<<"${WINDOW_ENV:-}"
socket=host-cpu-$$
work=$(mktemp -d)
servers=()
pids=()

# Kills those of the pids given that are still running jobs of this shell: a job that has ended
# was reaped at once, and its pid may by now be another process's.
kill_running() {
    local running=" $(jobs -pr | tr '\n' ' ') " pid
    for pid in "$@"; do
        [[ $running == *" $pid "* ]] && kill "$pid" 2>/dev/null
    done
    return 0
}
# The programs end before the X servers they show on.
cleanup() {
    kill_running "${pids[@]}"
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    tmux -L "$socket" kill-server 2>/dev/null || true
    kill_running "${servers[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
profiled=("vortelan 640x480 window" "vortelan 3840x2160 full")
if [ -n "${PROFILE:-}" ]; then
    source "$repo/tests/benchmarks/window_profile.sh"
    profile_setup "$work"
    window_env+=("${profile_env[@]}")
fi

# The figures as rows of docs/performance.md's table: the case, the program, the server beside it.
doc_rows=()
doc_row() { doc_rows+=("| $1 | $2 | ${3:-} |"); }
write_docs() {
    [ "${WRITE_DOCS:-}" = 1 ] || return 0
    local mode="median of $windows windows of ${measure_s} s after ${settle_s} s"
    mode+="${only_targets:+, targets only}"
    mode+="${EFFECTS:+, effects $EFFECTS}${WINDOW_ENV:+, $WINDOW_ENV}"
    {
        echo "| case | program | X server / tmux |"
        echo "|---|---|---|"
        printf '%s\n' "${doc_rows[@]}"
        echo
        printf '%s\n' "${doc_targets[@]}"
    } | "$repo/tools/update_doc_block.py" "$repo/docs/performance.md" host_cpu \
        --by tests/benchmarks/host_cpu.sh --mode "$mode"
}
doc_targets=()

# The CPU time of a process in nanoseconds: the scheduler's count of each of its threads, where
# /proc/PID/stat counts 10-ms clock ticks, which a process a few percent busy collects only a few
# of a second. A thread that ends within a window is not counted, one that starts is counted whole.
cpu_ns() {
    cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.0f", ns }'
}
per_second() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { printf "%.4f", (b - a) / 1e9 / s }'; }

# The processes measured, by key, and their CPU (and the wall clock) at the edges of the windows.
declare -A watched samples
wall_samples=""
sample_watched() {
    wall_samples+="$(date +%s%N) "
    local key
    for key in "${!watched[@]}"; do samples[$key]+="$(cpu_ns "${watched[$key]}") "; done
}

# CPU seconds per wall second of the KEYs together in each window, as a list.
window_rates() {
    local key lists=("$wall_samples")
    for key; do lists+=("${samples[$key]}"); done
    printf '%s\n' "${lists[@]}" | awk 'NR == 1 { n = split($0, wall); next }
        { split($0, ns); for (i = 2; i <= n; i++) used[i] += ns[i] - ns[i - 1] }
        END { for (i = 2; i <= n; i++) printf "%s%.4f", (i > 2 ? " " : ""), used[i] / (wall[i] - wall[i - 1]) }'
}
# Each window's ratio of two lists.
window_ratios() {
    printf '%s\n%s\n' "$1" "$2" | awk 'NR == 1 { n = split($0, a) } NR == 2 { split($0, b) }
        END { for (i = 1; i <= n; i++) printf "%s%s", (i > 1 ? " " : ""), (b[i] > 0 ? sprintf("%.2f", a[i] / b[i]) : "-") }'
}
median() {
    tr ' ' '\n' <<<"$1" | sort -g | awk '{ v[NR] = $1 } END {
        printf "%.4f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A list as its median and spread: "0.0050 (0.0049-0.0052, 6 %)", the spread's share of the median.
figure() {
    tr ' ' '\n' <<<"$1" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        f = m >= 0.1 ? "%.2f" : "%.4f"
        printf f " (" f "-" f ", %.0f %%)", m, v[1], v[NR], (m > 0 ? (v[NR] - v[1]) / m * 100 : 0) }'
}

# Starts Xvfb with a screen of $1 on a display number it picks; sets server and display.
start_xvfb() {
    local display_file=$work/display-$RANDOM
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    server=$!
    servers+=("$server")
    for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
    display=:$(head -n1 "$display_file")
}

# The window cases: a name, the Xvfb screen, the folder to run in, the program and its options.
# Xvfb has no window manager to make a window fullscreen, so a fullscreen program's window is
# sized to the screen from outside, as a window manager would.
case_names=()
declare -A case_program case_server
window_case() {
    local name=$1 screen=$2 folder=$3
    shift 3
    start_xvfb "$screen"
    (cd "$folder" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy "${window_env[@]}" \
        "$@" >/dev/null 2>&1) &
    case_names+=("$name")
    case_program[$name]=$!
    case_server[$name]=$server
    pids+=("$!")
    if [[ " $* " == *" --display=fullscreen "* ]]; then
        DISPLAY=$display timeout 10 xdotool search --sync --name . \
            windowmove 0 0 windowsize "${screen%x*}" "${screen#*x}" >/dev/null 2>&1 || true
    fi
}

# A window case on Wayland: a name, the output's scale, the program and its options. Each case
# has a headless sway of its own, with one 1920x1440 output, and runs a copy of the program
# that the compositor's user can read.
wayland_case() {
    local name=$1 scale=$2 program=$3
    shift 3
    if ! command -v sway >/dev/null; then
        echo "no sway: the Wayland case \"$name\" is left out" >&2
        return
    fi
    local folder=$work/sway-${#case_names[@]} as_user=()
    mkdir -p "$folder/run" "$folder/files"
    chmod 755 "$work" "$folder" "$folder/files"
    chmod 700 "$folder/run"
    cp "$program" "$folder/files/"
    printf 'for_window [title=".*"] floating enable\noutput HEADLESS-1 resolution 1920x1440 scale %s\n' \
        "$scale" >"$folder/sway.conf"
    chmod 644 "$folder/sway.conf"
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody:nogroup "$folder/run" "$folder/files"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    local session=(env -i "XDG_RUNTIME_DIR=$folder/run" PATH=/usr/bin:/bin "HOME=$folder/files")
    "${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 sway -c "$folder/sway.conf" >/dev/null 2>&1 &
    servers+=("$!")
    case_server[$name]=$!
    for _ in $(seq 100); do [ -S "$folder/run/wayland-1" ] && break; sleep 0.1; done
    (cd "$folder/files" && exec "${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 \
        SDL_AUDIODRIVER=dummy "${window_env[@]}" "./$(basename "$program")" "$@" \
        >/dev/null 2>&1) &
    case_names+=("$name")
    case_program[$name]=$!
    pids+=("$!")
}

# A real sixel terminal: xterm as a VT340, 110x40 cells of 6x13 pixels (a 640x480 picture, 1:1,
# in the pixels of 39 rows), on an Xvfb of its own, running a name's command; the xterm's pid in
# xterm_pids.
xterm_names=()
declare -A xterm_pids
xterm_case() {
    local name=$1
    shift
    if ! command -v xterm >/dev/null; then
        echo "no xterm: the case \"$name\" is left out" >&2
        return
    fi
    start_xvfb 1024x768
    DISPLAY=$display LANG=C.UTF-8 xterm -ti vt340 -geometry 110x40+0+0 -e "$@" \
        >/dev/null 2>&1 &
    xterm_pids[$name]=$!
    xterm_names+=("$name")
    pids+=("$!")
}
xterm_case "vortelan sixel" "$vortelan" --display=terminal
if command -v cmatrix >/dev/null; then
    xterm_case "cmatrix" cmatrix
else
    echo "no cmatrix: the reference for the sixel terminal is left out" >&2
fi

# A busy poll, headless and a window for comparison.
if [ -z "$only_targets" ]; then
    ( while :; do :; done ) &
    busy=$!
    pids+=("$busy")
    start_xvfb 1024x768
    "$vortelan" --display=none >/dev/null &
    headless=$!
    pids+=("$headless")
    env DISPLAY="$display" SDL_AUDIODRIVER=dummy "${window_env[@]}" "$vortelan" --display=window >/dev/null &
    window=$!
    pids+=("$window")
    xvfb_pid=$server
fi
tmux -L "$socket" -f /dev/null new-session -d -x 160 -y 50 "exec $vortelan --display=terminal"
terminal=$(tmux -L "$socket" display -p -t 0 '#{pane_pid}')
# tmux says its cells are 16x32 pixels, so the sixel host draws a 1920x1440 picture.
tmux -L "$socket" new-session -d -s sixel -x 160 -y 50 \
    "exec $vortelan --display=terminal --terminal-pixels=sixel"
sixel=$(tmux -L "$socket" display -p -t sixel '#{pane_pid}')
# kitty under Xvfb (Mesa's software GL), when installed: the host finds the kitty graphics
# protocol by its query; a 2000x1540 window holds a 1920x1440 picture, as the sixel case draws.
kitty_program=""
if command -v kitty >/dev/null; then
    start_xvfb 2000x1600
    kitty_server=$server
    DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no \
        -o initial_window_width=2000 -o initial_window_height=1540 \
        "$vortelan" --display=terminal >/dev/null 2>&1 &
    kitty_terminal=$!
    pids+=("$kitty_terminal")
    for _ in $(seq 100); do
        kitty_program=$(pgrep -P "$kitty_terminal" -x vortelan || true)
        [ -n "$kitty_program" ] && break
        sleep 0.1
    done
    [ -n "$kitty_program" ] || echo "vortelan did not start in kitty: the kitty case is left out" >&2
else
    echo "no kitty: the kitty case is left out" >&2
fi
# A terminal toy beside it, when installed.
toy=""
if [ -z "$only_targets" ] && command -v cmatrix >/dev/null; then
    tmux -L "$socket" new-session -d -s toy -x 160 -y 50 "exec cmatrix"
    toy=$(tmux -L "$socket" display -p -t toy '#{pane_pid}')
fi
tmux_server=$(tmux -L "$socket" display -p '#{pid}')

# A folder where tavik plays one effect alone, paced: its weight 1, every other weight 0; sets
# folder.
effect_folder() {
    folder=$work/effect-$1
    mkdir -p "$folder"
    cp "$repo/data/english.txt" "$folder/"
    awk -v e="$1" 'BEGIN { FS = OFS = "," }
        NR == 1 { $3 = 0 } NR > 1 { $1 = (NR - 1 == e) ? 1 : 0 } { print }' \
        "$repo/data/tavik.cfg" >"$folder/tavik.cfg"
}

# The window cases the targets compare, then the others.
comparison_cases() {
    window_case "vortelan 1920x1080 full" 1920x1080 "$work" "$vortelan" --display=fullscreen
    # Still screens: vortelan's final wait (reached within 2 s at 100 times the rate) and
    # tavik's settings screen (opened by a scripted M).
    window_case "vortelan final wait" 1024x768 "$work" "$vortelan" --display=window --speed=100
    mkdir -p "$work/settings"
    cp "$repo/data/english.txt" "$repo/data/tavik.cfg" "$work/settings/"
    window_case "tavik settings screen" 1024x768 "$work/settings" "$tavik" --display=window \
        --keys=3:M english.txt
    # A few xscreensaver hacks on the same screens for comparison, when they are installed:
    # deco draws a few boxes now and then, metaballs and swirl redraw their whole image each
    # frame.
    local hacks=/usr/libexec/xscreensaver hack effect folder
    for hack in deco metaballs swirl; do
        [ -x "$hacks/$hack" ] || continue
        window_case "xscreensaver $hack 640x480" 640x480 "$work" "$hacks/$hack"
        window_case "xscreensaver $hack 1920x1080" 1920x1080 "$work" "$hacks/$hack"
    done
    for effect in $effects; do
        effect_folder "$effect"
        window_case "tavik effect $effect 640x480" 1024x768 "$folder" "$tavik" --display=window \
            english.txt
    done
}
window_case "vortelan 640x480 window" 1024x768 "$work" "$vortelan" --display=window
window_case "vortelan 3840x2160 full" 3840x2160 "$work" "$vortelan" --display=fullscreen
# tavik's busiest effect in a window, the pulsing boxes (a box for each clock read).
effect_folder 5
window_case "tavik pulsing boxes 640x480 window" 1024x768 "$folder" "$tavik" --display=window \
    english.txt
window_case "tavik pulsing boxes 3840x2160 full" 3840x2160 "$folder" "$tavik" \
    --display=fullscreen english.txt
wayland_case "vortelan 640x480 Wayland" 1 "$vortelan" --display=window --scale=1
wayland_case "vortelan 640x480 Wayland x2" 2 "$vortelan" --display=window --scale=1
[ -n "$only_targets" ] || comparison_cases

busy_rate=""
if [ -z "$only_targets" ]; then
    sleep 2
    busy_start=$(cpu_ns "$busy")
    sleep 2
    busy_rate=$(per_second "$busy_start" "$(cpu_ns "$busy")" 2)
    kill "$busy"
    sleep $((settle_s - 4))
else
    sleep "$settle_s"
fi

processes=(terminal sixel tmux_server ${toy:+toy})
[ -z "$kitty_program" ] || processes+=(kitty_program kitty_terminal kitty_server)
[ -n "$only_targets" ] || processes+=(headless window xvfb_pid)
for name in "${processes[@]}"; do watched[$name]=${!name}; done
for name in "${case_names[@]}"; do
    watched[p:$name]=${case_program[$name]}
    watched[x:$name]=${case_server[$name]}
done
for name in "${xterm_names[@]}"; do
    watched[t:$name]=${xterm_pids[$name]}
    watched[c:$name]=$(pgrep -P "${xterm_pids[$name]}" | head -n1)
done
measured_s=$(awk -v w="$windows" -v s="$measure_s" 'BEGIN { print w * s }')
if [ -n "${PROFILE:-}" ]; then
    for name in "${profiled[@]}"; do
        profile_start "$name" "$measured_s" "${case_program[$name]}" "${case_server[$name]}"
    done
fi
sample_watched
for _ in $(seq "$windows"); do
    sleep "$measure_s"
    sample_watched
done
[ -z "${PROFILE:-}" ] || profile_stop
echo "CPU seconds per wall second of the procession (real clock), the median of $windows windows" \
    "of ${measure_s} s (their spread):"
if [ -z "$only_targets" ]; then
    headless_rate=$(figure "$(window_rates headless)")
    window_rate=$(figure "$(window_rates window)")
    xvfb_rate=$(figure "$(window_rates xvfb_pid)")
    printf '  %-28s %s\n' "plain busy poll" "$busy_rate"
    printf '  %-28s %s\n' "vortelan, headless" "$headless_rate"
    printf '  %-28s %s\n' "vortelan, window" "$window_rate"
    printf '  %-28s %s\n' "  Xvfb beside it" "$xvfb_rate"
    doc_row "a plain busy poll, for comparison" "$busy_rate"
    doc_row "vortelan's procession, headless" "$headless_rate"
    doc_row "vortelan's procession, window 1024×768 screen" "$window_rate" "$xvfb_rate"
fi
blocks_rates=$(window_rates terminal)
sixel_rates=$(window_rates sixel)
blocks_rate=$(median "$blocks_rates")
sixel_rate=$(median "$sixel_rates")
tmux_rate=$(figure "$(window_rates tmux_server)")
printf '  %-28s %s\n' "vortelan, terminal" "$(figure "$blocks_rates")"
printf '  %-28s %s\n' "vortelan, terminal sixel" "$(figure "$sixel_rates")"
printf '  %-28s %s\n' "  tmux server beside it" "$tmux_rate"
doc_row "vortelan's procession, terminal (tmux 160×50, 256 colours, quadrant blocks)" \
    "$(figure "$blocks_rates")" "$tmux_rate (both terminals)"
doc_row "vortelan's procession, terminal as sixel pixels (tmux 160×50, a 1920×1440 picture)" \
    "$(figure "$sixel_rates")" "(the same server)"
kitty_rates=""
if [ -n "$kitty_program" ]; then
    kitty_rates=$(window_rates kitty_program)
    kitty_own=$(figure "$(window_rates kitty_terminal)")
    kitty_xvfb=$(figure "$(window_rates kitty_server)")
    printf '  %-28s %s\n' "vortelan, kitty graphics" "$(figure "$kitty_rates")"
    printf '  %-28s %s\n' "  kitty beside it" "$kitty_own"
    printf '  %-28s %s\n' "  its Xvfb" "$kitty_xvfb"
    doc_row "vortelan's procession, kitty graphics (kitty 2000×1540 under Xvfb, a 1920×1440 picture)" \
        "$(figure "$kitty_rates")" "kitty $kitty_own (software GL), Xvfb $kitty_xvfb"
fi
if [ -n "$toy" ]; then
    toy_rate=$(figure "$(window_rates toy)")
    printf '  %-28s %s\n' "cmatrix, terminal (a toy)" "$toy_rate"
    doc_row "\`cmatrix\` in tmux 160×50, a terminal toy" "$toy_rate"
fi

echo "xterm as a VT340 (110x40 cells, a 640x480 picture), CPU seconds per wall second, the" \
    "median of $windows windows of ${measure_s} s (their spread):"
printf '  %-16s %-30s %-30s %s\n' "case" "program" "xterm" "both"
declare -A xterm_both
for name in "${xterm_names[@]}"; do
    xterm_both[$name]=$(window_rates "c:$name" "t:$name")
    program_text=$(figure "$(window_rates "c:$name")")
    xterm_text=$(figure "$(window_rates "t:$name")")
    printf '  %-16s %-30s %-30s %s\n' "$name" "$program_text" "$xterm_text" \
        "$(figure "${xterm_both[$name]}")"
    doc_row "$name in xterm as a VT340, 110×40 (program, then xterm)" "$program_text" "$xterm_text"
done

echo "The window, CPU seconds per wall second, the median of $windows windows of ${measure_s} s" \
    "after ${settle_s} s (their spread)${WINDOW_ENV:+ ($WINDOW_ENV)}:"
printf '  %-36s %-30s %s\n' "case" "program" "server"
declare -A both program_rates server_rates
for name in "${case_names[@]}"; do
    program_rate=$(median "$(window_rates "p:$name")")
    server_rate=$(median "$(window_rates "x:$name")")
    program_rates[$name]=$program_rate
    server_rates[$name]=$server_rate
    both[$name]=$(window_rates "p:$name" "x:$name")
    program_text=$(figure "$(window_rates "p:$name")")
    server_text=$(figure "$(window_rates "x:$name")")
    printf '  %-36s %-30s %s\n' "$name" "$program_text" "$server_text"
    doc_row "$name" "$program_text" "$server_text"
done
if [ -n "${PROFILE:-}" ]; then
    for name in "${profiled[@]}"; do
        profile_report "$name" "${case_program[$name]}" "${program_rates[$name]}" \
            "${server_rates[$name]}" "$measured_s"
    done
fi

# The shared libraries a headless run maps, and the mean wall time of a run of one tick.
mapped_libraries() {
    "$1" --display=none >/dev/null &
    local pid=$!
    sleep 0.5
    grep -o '/[^ ]*\.so[^ ]*' "/proc/$pid/maps" | sort -u | wc -l
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
start_ms() {
    local runs=100 began ended
    began=$(date +%s%N)
    for _ in $(seq "$runs"); do "$1" --display=none --clock=virtual --run-ticks=1 >/dev/null; done
    ended=$(date +%s%N)
    awk -v ns=$((ended - began)) -v n="$runs" 'BEGIN { printf "%.1f ms", ns / n / 1e6 }'
}
small=${both[vortelan 640x480 window]}
large=${both[vortelan 3840x2160 full]}
boxes_small=${both[tavik pulsing boxes 640x480 window]}
boxes_large=${both[tavik pulsing boxes 3840x2160 full]}
x_window=$(window_rates "p:vortelan 640x480 window")
wayland_window="0 0 0"
[ -z "${watched[p:vortelan 640x480 Wayland]:-}" ] ||
    wayland_window=$(window_rates "p:vortelan 640x480 Wayland")
sixel_ratios=$(window_ratios "$sixel_rates" "$blocks_rates")
large_ratios=$(window_ratios "$large" "$small")
boxes_ratios=$(window_ratios "$boxes_large" "$boxes_small")
wayland_ratios=$(window_ratios "$wayland_window" "$x_window")
sixel_xterm=${xterm_both[vortelan sixel]:-0 0 0}
cmatrix_xterm=${xterm_both[cmatrix]:-0 0 0}
xterm_ratios=$(window_ratios "$sixel_xterm" "$cmatrix_xterm")
echo "Targets, the median of each window's ratio (their spread):"
printf '  %-46s %-22s %s\n' "sixel / blocks terminal, program CPU" "$(figure "$sixel_ratios")" \
    "at most 1.5"
printf '  %-46s %-22s %s\n' "sixel in xterm / cmatrix, program + xterm" \
    "$(figure "$xterm_ratios")" "at most 1.5"
[ -z "$kitty_rates" ] || printf '  %-46s %-22s %s\n' \
    "kitty graphics / blocks terminal, program CPU" \
    "$(figure "$(window_ratios "$kitty_rates" "$blocks_rates")")" "at most 1.5"
printf '  %-46s %-22s %s\n' "3840x2160 / 640x480 window, program + Xvfb" \
    "$(figure "$large_ratios")" "at most 1.2"
printf '  %-46s %-22s %s\n' "the same for tavik's pulsing boxes" "$(figure "$boxes_ratios")" \
    "at most 1.2"
printf '  %-46s %-22s %s\n' "Wayland / X window 640x480, program CPU" \
    "$(figure "$wayland_ratios")" "at most 1.5"
target_row "sixel terminal, program CPU (tmux 160x50)" "$sixel_rate" "$blocks_rate" 1.5 \
    "$(figure "$sixel_rates")" "blocks, 256 colours: $(figure "$blocks_rates")"
target_row "sixel in xterm as a VT340, program + xterm" "$(median "$sixel_xterm")" \
    "$(median "$cmatrix_xterm")" 1.5 "$(figure "$sixel_xterm")" \
    "cmatrix in the same xterm: $(figure "$cmatrix_xterm")"
[ -z "$kitty_rates" ] || target_row "kitty graphics terminal, program CPU (kitty under Xvfb)" \
    "$(median "$kitty_rates")" "$blocks_rate" 1.5 "$(figure "$kitty_rates")" \
    "blocks, 256 colours: $(figure "$blocks_rates")"
target_row "fullscreen 3840x2160 window, program + Xvfb" "$(median "$large")" \
    "$(median "$small")" 1.2 "$(figure "$large")" "640x480 window: $(figure "$small")"
target_row "tavik's pulsing boxes fullscreen 3840x2160, program + Xvfb" \
    "$(median "$boxes_large")" "$(median "$boxes_small")" 1.2 "$(figure "$boxes_large")" \
    "640x480 window: $(figure "$boxes_small")"
target_row "640x480 window on Wayland (sway), program CPU" "$(median "$wayland_window")" \
    "$(median "$x_window")" 1.5 "$(figure "$wayland_window")" "on X (Xvfb): $(figure "$x_window")"
doc_targets+=("Targets, the median of each window's ratio (their spread): sixel / blocks" \
    "terminal, program CPU, $(figure "$sixel_ratios") (at most 1.5); sixel in xterm / cmatrix" \
    "in xterm, program and xterm, $(figure "$xterm_ratios") (at most 1.5); 3840×2160 / 640×480" \
    "window, program and Xvfb, $(figure "$large_ratios") (at most 1.2), tavik's pulsing boxes" \
    "$(figure "$boxes_ratios") (at most 1.2).")
if [ -n "$only_targets" ]; then
    write_docs
    exit 0
fi

libraries="$(mapped_libraries "$vortelan") libraries, start $(start_ms "$vortelan")"
if [ -n "${BEFORE:-}" ]; then
    before_vortelan=$(cd "$BEFORE" && pwd)/vortelan/vortelan
    libraries+="; before: $(mapped_libraries "$before_vortelan") libraries, start $(start_ms "$before_vortelan")"
fi
printf '  %-46s %s\n' "vortelan headless: shared libraries mapped" "$libraries"
doc_targets+=("" "A headless vortelan maps $libraries (mean of 100 runs of one tick).")
write_docs

if [ -x "$benchmarks" ]; then
    echo "One presentation:"
    env DISPLAY="$display" SDL_AUDIODRIVER=dummy "${window_env[@]}" "$benchmarks" \
        --benchmark_filter='WindowPresentation|TerminalFrame'
fi

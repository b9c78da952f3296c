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
# and its xterm from schedstat; then the targets beside what they ask (sixel and kitty graphics
# against blocks, sixel in xterm against cmatrix in xterm, 3840x2160 against 640x480 for both
# programs, Wayland against X, the shared libraries a headless run maps and its start time);
# then the cost of one window presentation and one terminal frame.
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
effects=${EFFECTS:-1 2 3 4 5 6 7 8 9 10}
read -r -a window_env <<<"${WINDOW_ENV:-}"
hz=$(getconf CLK_TCK)
socket=host-cpu-$$
work=$(mktemp -d)
servers=()
pids=()

# The programs end before the X servers they show on.
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    tmux -L "$socket" kill-server 2>/dev/null || true
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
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
    local mode="${measure_s} s after ${settle_s} s${only_targets:+, targets only}"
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

# Time a process spent on a CPU, in nanoseconds (schedstat: not rounded to clock ticks).
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
per_second_ns() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { printf "%.4f", (b - a) / 1e9 / s }'; }

# User plus system time of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
per_second() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$3" 'BEGIN { printf "%.4f", (b - a) / hz / s }'; }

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
wayland_case "vortelan 640x480 Wayland" 1 "$vortelan" --display=window
wayland_case "vortelan 640x480 Wayland x2" 2 "$vortelan" --display=window
[ -n "$only_targets" ] || comparison_cases

busy_rate=""
if [ -z "$only_targets" ]; then
    sleep 2
    busy_start=$(cpu_ticks "$busy")
    sleep 2
    busy_rate=$(per_second "$busy_start" "$(cpu_ticks "$busy")" 2)
    kill "$busy"
    sleep $((settle_s - 4))
else
    sleep "$settle_s"
fi

declare -A start
processes=(terminal sixel tmux_server ${toy:+toy})
[ -z "$kitty_program" ] || processes+=(kitty_program kitty_terminal kitty_server)
[ -n "$only_targets" ] || processes+=(headless window xvfb_pid)
for name in "${processes[@]}"; do start[$name]=$(cpu_ticks "${!name}"); done
declare -A xterm_programs
for name in "${xterm_names[@]}"; do
    xterm_programs[$name]=$(pgrep -P "${xterm_pids[$name]}" | head -n1)
    start[t:$name]=$(cpu_ns "${xterm_pids[$name]}")
    start[c:$name]=$(cpu_ns "${xterm_programs[$name]}")
done
for name in "${case_names[@]}"; do
    start[p:$name]=$(cpu_ticks "${case_program[$name]}")
    start[x:$name]=$(cpu_ticks "${case_server[$name]}")
done
if [ -n "${PROFILE:-}" ]; then
    for name in "${profiled[@]}"; do
        profile_start "$name" "$measure_s" "${case_program[$name]}" "${case_server[$name]}"
    done
fi
sleep "$measure_s"
[ -z "${PROFILE:-}" ] || profile_stop
echo "CPU seconds per wall second over ${measure_s} s of the procession (real clock):"
if [ -z "$only_targets" ]; then
    headless_rate=$(per_second "${start[headless]}" "$(cpu_ticks "$headless")" "$measure_s")
    window_rate=$(per_second "${start[window]}" "$(cpu_ticks "$window")" "$measure_s")
    xvfb_rate=$(per_second "${start[xvfb_pid]}" "$(cpu_ticks "$xvfb_pid")" "$measure_s")
    printf '  %-28s %s\n' "plain busy poll" "$busy_rate"
    printf '  %-28s %s\n' "vortelan, headless" "$headless_rate"
    printf '  %-28s %s\n' "vortelan, window" "$window_rate"
    printf '  %-28s %s\n' "  Xvfb beside it" "$xvfb_rate"
    doc_row "a plain busy poll, for comparison" "$busy_rate"
    doc_row "vortelan's procession, headless" "$headless_rate"
    doc_row "vortelan's procession, window 1024×768 screen" "$window_rate" "$xvfb_rate"
fi
blocks_rate=$(per_second "${start[terminal]}" "$(cpu_ticks "$terminal")" "$measure_s")
sixel_rate=$(per_second "${start[sixel]}" "$(cpu_ticks "$sixel")" "$measure_s")
tmux_rate=$(per_second "${start[tmux_server]}" "$(cpu_ticks "$tmux_server")" "$measure_s")
printf '  %-28s %s\n' "vortelan, terminal" "$blocks_rate"
printf '  %-28s %s\n' "vortelan, terminal sixel" "$sixel_rate"
printf '  %-28s %s\n' "  tmux server beside it" "$tmux_rate"
doc_row "vortelan's procession, terminal (tmux 160×50, 256 colours, quadrant blocks)" \
    "$blocks_rate" "$tmux_rate (both terminals)"
doc_row "vortelan's procession, terminal as sixel pixels (tmux 160×50, a 1920×1440 picture)" \
    "$sixel_rate" "(the same server)"
kitty_rate=""
if [ -n "$kitty_program" ]; then
    kitty_rate=$(per_second "${start[kitty_program]}" "$(cpu_ticks "$kitty_program")" "$measure_s")
    kitty_own=$(per_second "${start[kitty_terminal]}" "$(cpu_ticks "$kitty_terminal")" "$measure_s")
    kitty_xvfb=$(per_second "${start[kitty_server]}" "$(cpu_ticks "$kitty_server")" "$measure_s")
    printf '  %-28s %s\n' "vortelan, kitty graphics" "$kitty_rate"
    printf '  %-28s %s\n' "  kitty beside it" "$kitty_own"
    printf '  %-28s %s\n' "  its Xvfb" "$kitty_xvfb"
    doc_row "vortelan's procession, kitty graphics (kitty 2000×1540 under Xvfb, a 1920×1440 picture)" \
        "$kitty_rate" "kitty $kitty_own (software GL), Xvfb $kitty_xvfb"
fi
if [ -n "$toy" ]; then
    toy_rate=$(per_second "${start[toy]}" "$(cpu_ticks "$toy")" "$measure_s")
    printf '  %-28s %s\n' "cmatrix, terminal (a toy)" "$toy_rate"
    doc_row "\`cmatrix\` in tmux 160×50, a terminal toy" "$toy_rate"
fi

echo "xterm as a VT340 (110x40 cells, a 640x480 picture), CPU seconds per wall second (schedstat):"
printf '  %-28s %8s %8s %8s\n' "case" "program" "xterm" "both"
declare -A xterm_both
for name in "${xterm_names[@]}"; do
    program_rate=$(per_second_ns "${start[c:$name]}" "$(cpu_ns "${xterm_programs[$name]}")" \
        "$measure_s")
    xterm_rate=$(per_second_ns "${start[t:$name]}" "$(cpu_ns "${xterm_pids[$name]}")" \
        "$measure_s")
    xterm_both[$name]=$(awk -v a="$program_rate" -v b="$xterm_rate" 'BEGIN { print a + b }')
    printf '  %-28s %8s %8s %8s\n' "$name" "$program_rate" "$xterm_rate" "${xterm_both[$name]}"
    doc_row "$name in xterm as a VT340, 110×40 (program, then xterm)" "$program_rate" "$xterm_rate"
done

echo "The window, CPU seconds per wall second over ${measure_s} s after ${settle_s} s${WINDOW_ENV:+ ($WINDOW_ENV)}:"
printf '  %-28s %8s %8s\n' "case" "program" "server"
declare -A both program_rates server_rates
for name in "${case_names[@]}"; do
    program_rate=$(per_second "${start[p:$name]}" "$(cpu_ticks "${case_program[$name]}")" "$measure_s")
    server_rate=$(per_second "${start[x:$name]}" "$(cpu_ticks "${case_server[$name]}")" "$measure_s")
    program_rates[$name]=$program_rate
    server_rates[$name]=$server_rate
    both[$name]=$(awk -v a="$program_rate" -v b="$server_rate" 'BEGIN { print a + b }')
    printf '  %-28s %8s %8s\n' "$name" "$program_rate" "$server_rate"
    doc_row "$name" "$program_rate" "$server_rate"
done
if [ -n "${PROFILE:-}" ]; then
    for name in "${profiled[@]}"; do
        profile_report "$name" "${case_program[$name]}" "${program_rates[$name]}" \
            "${server_rates[$name]}" "$measure_s"
    done
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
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
x_window=${program_rates[vortelan 640x480 window]}
wayland_window=${program_rates[vortelan 640x480 Wayland]:-0}
echo "Targets:"
printf '  %-44s %8s  %s\n' "sixel / blocks terminal, program CPU" \
    "$(ratio "$sixel_rate" "$blocks_rate")" "at most 1.5"
sixel_xterm=${xterm_both[vortelan sixel]:-0}
cmatrix_xterm=${xterm_both[cmatrix]:-0}
printf '  %-44s %8s  %s\n' "sixel in xterm / cmatrix, program + xterm" \
    "$(ratio "$sixel_xterm" "$cmatrix_xterm")" "at most 1.5"
[ -z "$kitty_rate" ] || printf '  %-44s %8s  %s\n' "kitty graphics / blocks terminal, program CPU" \
    "$(ratio "$kitty_rate" "$blocks_rate")" "at most 1.5"
printf '  %-44s %8s  %s\n' "3840x2160 / 640x480 window, program + Xvfb" \
    "$(ratio "$large" "$small")" "at most 1.2"
printf '  %-44s %8s  %s\n' "the same for tavik's pulsing boxes" \
    "$(ratio "$boxes_large" "$boxes_small")" "at most 1.2"
printf '  %-44s %8s  %s\n' "Wayland / X window 640x480, program CPU" \
    "$(ratio "$wayland_window" "$x_window")" "at most 1.5"
target_row "sixel terminal, program CPU (tmux 160x50)" "$sixel_rate" "$blocks_rate" 1.5 \
    "$sixel_rate" "blocks, 256 colours: $blocks_rate"
target_row "sixel in xterm as a VT340, program + xterm" "$sixel_xterm" "$cmatrix_xterm" 1.5 \
    "$sixel_xterm" "cmatrix in the same xterm: $cmatrix_xterm"
[ -z "$kitty_rate" ] || target_row "kitty graphics terminal, program CPU (kitty under Xvfb)" \
    "$kitty_rate" "$blocks_rate" 1.5 "$kitty_rate" "blocks, 256 colours: $blocks_rate"
target_row "fullscreen 3840x2160 window, program + Xvfb" "$large" "$small" 1.2 \
    "$large" "640x480 window: $small"
target_row "tavik's pulsing boxes fullscreen 3840x2160, program + Xvfb" "$boxes_large" \
    "$boxes_small" 1.2 "$boxes_large" "640x480 window: $boxes_small"
target_row "640x480 window on Wayland (sway), program CPU" "$wayland_window" "$x_window" 1.5 \
    "$wayland_window" "on X (Xvfb): $x_window"
doc_targets+=("Targets: sixel / blocks terminal, program CPU, $(ratio "$sixel_rate" \
    "$blocks_rate") (at most 1.5); sixel in xterm / cmatrix in xterm, program and xterm, \
$(ratio "$sixel_xterm" "$cmatrix_xterm") (at most 1.5); 3840×2160 / 640×480 window, program and Xvfb, $(ratio \
    "$large" "$small") (at most 1.2), tavik's pulsing boxes $(ratio "$boxes_large" \
    "$boxes_small") (at most 1.2).")
if [ -n "$only_targets" ]; then
    write_docs
    exit 0
fi

libraries="$(mapped_libraries "$vortelan") libraries, start $(start_ms "$vortelan")"
if [ -n "${BEFORE:-}" ]; then
    before_vortelan=$(cd "$BEFORE" && pwd)/vortelan/vortelan
    libraries+="; before: $(mapped_libraries "$before_vortelan") libraries, start $(start_ms "$before_vortelan")"
fi
printf '  %-44s %s\n' "vortelan headless: shared libraries mapped" "$libraries"
doc_targets+=("" "A headless vortelan maps $libraries (mean of 100 runs of one tick).")
write_docs

if [ -x "$benchmarks" ]; then
    echo "One presentation:"
    env DISPLAY="$display" SDL_AUDIODRIVER=dummy "${window_env[@]}" "$benchmarks" \
        --benchmark_filter='WindowPresentation|TerminalFrame'
fi

#!/usr/bin/env bash
# CPU seconds per wall second of vortelan's procession with the real clock in each host
# (headless, window under Xvfb, terminal in tmux), beside a plain busy poll; then the cost of one
# window presentation and one terminal frame.
# Usage: tests/benchmarks/host_cpu.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
build=${1:-build}
vortelan=$build/vortelan/vortelan
benchmarks=$build/tests/benchmarks
settle_s=${SETTLE_SECONDS:-12}   # the sieve is over after about 9 s; the procession takes 99 s
measure_s=${MEASURE_SECONDS:-10}
hz=$(getconf CLK_TCK)
socket=host-cpu-$$
xvfb_pid=""
pids=()

# The programs end before the X server they show on.
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    tmux -L "$socket" kill-server 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# User plus system time of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
per_second() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$3" 'BEGIN { printf "%.4f", (b - a) / hz / s }'; }

# A busy poll for comparison.
( while :; do :; done ) &
busy=$!
pids+=("$busy")

# Xvfb on a display number it picks.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
display=:$(head -n1 "$display_file")
rm -f "$display_file"

"$vortelan" --display=none >/dev/null &
headless=$!
pids+=("$headless")
DISPLAY=$display SDL_AUDIODRIVER=dummy "$vortelan" --display=window >/dev/null &
window=$!
pids+=("$window")
tmux -L "$socket" -f /dev/null new-session -d -x 160 -y 50 "exec $vortelan --display=terminal"
terminal=$(tmux -L "$socket" display -p -t 0 '#{pane_pid}')
tmux_server=$(tmux -L "$socket" display -p '#{pid}')

sleep 2
busy_start=$(cpu_ticks "$busy")
sleep 2
busy_rate=$(per_second "$busy_start" "$(cpu_ticks "$busy")" 2)
kill "$busy"

sleep $((settle_s - 4))
declare -A start
for name in headless window terminal xvfb_pid tmux_server; do start[$name]=$(cpu_ticks "${!name}"); done
sleep "$measure_s"
echo "CPU seconds per wall second over ${measure_s} s of the procession (real clock):"
printf '  %-28s %s\n' "plain busy poll" "$busy_rate"
printf '  %-28s %s\n' "vortelan, headless" "$(per_second "${start[headless]}" "$(cpu_ticks "$headless")" "$measure_s")"
printf '  %-28s %s\n' "vortelan, window" "$(per_second "${start[window]}" "$(cpu_ticks "$window")" "$measure_s")"
printf '  %-28s %s\n' "  Xvfb beside it" "$(per_second "${start[xvfb_pid]}" "$(cpu_ticks "$xvfb_pid")" "$measure_s")"
printf '  %-28s %s\n' "vortelan, terminal" "$(per_second "${start[terminal]}" "$(cpu_ticks "$terminal")" "$measure_s")"
printf '  %-28s %s\n' "  tmux server beside it" "$(per_second "${start[tmux_server]}" "$(cpu_ticks "$tmux_server")" "$measure_s")"

if [ -x "$benchmarks" ]; then
    echo "One presentation, the whole 640x480 picture changed:"
    DISPLAY=$display SDL_AUDIODRIVER=dummy "$benchmarks" --benchmark_filter='WindowPresentation|TerminalFrame'
fi

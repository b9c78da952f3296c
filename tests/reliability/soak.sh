#!/usr/bin/env bash
# Runs tavik headless on the virtual clock for TICKS ticks (default 1573040, 24 hours of its
# time, from START, by default noon, so that midnight falls inside) with every effect weighted, samples its resident memory once a second, and prints the
# ticks per second, the peak memory and the memory at each tenth of the run.
# Any sanitizer report or a status other than 0 fails it.
# Usage: tests/reliability/soak.sh [TICKS] [TAVIK-BINARY] [START]
# (default binary: build-sanitize's; START as HH:MM:SS.hh)
# WRITE_DOCS=1 also writes the figures into docs/reliability.md (block soak, through
# tools/update_doc_block.py).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
ticks=${1:-1573040}
binary=${2:-$repo/build-sanitize/tavik/tavik}
# The run changes folder first, so a binary named relative to here is made absolute.
binary=$(realpath -- "$binary")
[ -x "$binary" ] || { echo "soak: no program at $binary" >&2; exit 1; }
start_time=${3:-12:00:00.00}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$repo/tests/reliability/data/every_effect.cfg" "$folder/tavik.cfg"

# A bounded quarantine, so that freed memory ASan holds back does not pass for growth.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
start=$(date +%s.%N)
(cd "$folder" && exec "$binary" --display=none --clock=virtual --time="$start_time" --run-ticks="$ticks" \
  "$repo/data/english.txt" >/dev/null 2>"$folder/err") &
pid=$!
samples=()
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && samples+=("$rss")
  sleep 1
done
status=0
wait "$pid" || status=$?
end=$(date +%s.%N)
if [ "$status" -ne 0 ] || [ -s "$folder/err" ]; then
  echo "soak: tavik ended with status $status" >&2
  head -40 "$folder/err" >&2
  exit 1
fi

count=${#samples[@]}
peak=0
for s in "${samples[@]}"; do [ "$s" -gt "$peak" ] && peak=$s; done
tenths=""
for i in 1 2 3 4 5 6 7 8 9 10; do tenths+=" ${samples[$(((count - 1) * i / 10))]:-0}"; done
awk -v t="$ticks" -v a="$start" -v b="$end" -v p="$peak" -v n="$count" \
  'BEGIN { printf "soak: %d ticks in %.1f s, %.0f ticks/s; resident memory peak %d KB (%d samples)\n", t, b - a, t / (b - a), p, n }'
echo "soak: resident memory at each tenth (KB):$tenths"
if [ "${WRITE_DOCS:-}" = 1 ]; then
  awk -v t="$ticks" -v a="$start" -v b="$end" -v p="$peak" -v from="$start_time" \
    -v binary="${binary#"$repo"/}" -v tenths="${tenths# }" 'BEGIN {
      print "| program | ticks from " from " | wall time | ticks/s | resident memory peak | at each tenth |"
      print "|---|---|---|---|---|---|"
      gsub(/ /, ", ", tenths)
      printf "| `%s` | %d | %.1f s | %.0f | %.1f MB | %s KB |\n", binary, t, b - a, t / (b - a),
        p / 1000, tenths
    }' | "$repo/tools/update_doc_block.py" "$repo/docs/reliability.md" soak \
    --by tests/reliability/soak.sh --mode "no sanitizer report, exit status 0"
fi

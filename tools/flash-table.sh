#!/usr/bin/env bash
# Measures how often tavik's effects flash, by the general flash and red flash thresholds
# (docs/flashes.md says how): each effect alone, the rotating rings after each of the others,
# and all of them as the shipped tavik.cfg mixes them, each recorded on the virtual clock at
# 640x480 and read by measure_flashes, which prints the table.
#   tools/flash-table.sh [BUILD-FOLDER]          prints the table (BUILD-FOLDER: build)
#   tools/flash-table.sh --check [BUILD-FOLDER]  fails when docs/flashes.md shows another table,
#                                                or when the places a user reads before starting
#                                                tavik do not warn exactly when an effect is over
#   WRITE_DOCS=1 tools/flash-table.sh            also writes the table into docs/flashes.md
#                                                (block flashes, through tools/update_doc_block.py)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=$(cd "${1:-$repo/build}" && pwd)
tavik=$build/tavik/tavik
meter=$build/tools/flashes/measure_flashes
for program in "$tavik" "$meter"; do
  if [ ! -x "$program" ]; then
    echo "flash-table.sh: $program is not built (ninja -C $build)" >&2
    exit 1
  fi
done

alone_ticks=5461  # five minutes of each effect alone or with the rings, 18.2 ticks a second
mix_ticks=21845   # twenty minutes of the shipped mix
# The rotating rings draw nothing of their own: they turn the picture the effect before them
# left, so they are measured after each of the others (alone they would turn the start screen).
rings=10
config=$repo/data/tavik.cfg
texts=$repo/data/english.txt
doc=$repo/docs/flashes.md
# Where a user reads before starting tavik; each warns, in a sentence with these words, exactly
# when an effect is over the threshold.
warning_words="can trigger seizures"
warned_in=("$repo/data/man/tavik.6.in" "$repo/hosts/browser/site/index.html"
  "$repo/data/xscreensaver/tavik.xml.in")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Records TICKS ticks of tavik, with the tavik.cfg read from standard input, as FOLDER/run.gif.
record() {
  local folder=$1 ticks=$2
  mkdir -p "$folder"
  cat >"$folder/tavik.cfg"
  (cd "$folder" && "$tavik" --display=none --clock=virtual --run-ticks="$ticks" \
    --record=run.gif "$texts" >/dev/null)
}

# The shipped tavik.cfg with the weights of records other than the ones named set to 0, the
# ones named given a weight of 1 (its lines end in CR LF).
only() {
  awk -v records=" $* " 'NR == 1 { print; next }
    { sub(/^[^,]*/, index(records, " " NR - 1 " ") ? 1 : 0); print }' "$config"
}

# Record K's name in english.txt.
name_of() {
  sed -n "$(($1 * 2 + 2))p" "$texts" | tr -d '\r'
}

# measure_only ROW FOLDER RECORD...: records the effects of the records named, weighed by
# `only`, into FOLDER in the background, for the table's row ROW.
pids=()
measured=()
measure_only() {
  local row=$1 folder=$2
  shift 2
  only "$@" | record "$folder" "$alone_ticks" &
  pids+=($!)
  measured+=("$row=$folder/run.gif")
}

count=$(head -n 1 "$config" | cut -d, -f1)
for k in $(seq 1 "$count"); do
  [ "$k" = "$rings" ] || measure_only "$(name_of "$k")" "$work/$k" "$k"
done
for k in $(seq 1 "$count"); do
  [ "$k" = "$rings" ] || measure_only "$(name_of "$rings") after $(name_of "$k")" \
    "$work/rings-$k" "$k" "$rings"
done
record "$work/mix" "$mix_ticks" <"$config" &
pids+=($!)
measured+=("All of them, as shipped=$work/mix/run.gif")
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "flash-table.sh: a recording failed (its error is above)" >&2; exit 1; }
done
"$meter" "${measured[@]}" >"$work/table.md"
cat "$work/table.md"

if [ "${WRITE_DOCS:-}" = 1 ]; then
  "$repo/tools/update_doc_block.py" "$repo/docs/flashes.md" flashes --by tools/flash-table.sh \
    --mode "$alone_ticks ticks of each effect, $mix_ticks of the mix" <"$work/table.md"
fi
"$check" || exit 0

# The block's table: its lines after the line that says when it was measured and a blank one.
sed -n '/^<!-- BEGIN flashes -->$/,/^<!-- END flashes -->$/p' "$doc" | sed '1,3d;$d' \
  >"$work/documented.md"
if ! diff -u "$work/documented.md" "$work/table.md"; then
  echo "flash-table.sh: docs/flashes.md shows another table than the effects make now" \
    "(- documented, + measured); WRITE_DOCS=1 tools/flash-table.sh writes it" >&2
  exit 1
fi
first_screen=$(sed '/^## /q' "$repo/README.md")
over=$(grep -c '| yes' "$work/table.md" || true)
failed=0
for place in README.md "${warned_in[@]#"$repo/"}"; do
  if [ "$place" = README.md ]; then text=$first_screen; else text=$(cat "$repo/$place"); fi
  if [ "$over" -gt 0 ] && ! grep -q "$warning_words" <<<"$text"; then
    echo "flash-table.sh: $place does not warn (\"$warning_words\") that an effect is over" >&2
    failed=1
  elif [ "$over" -eq 0 ] && grep -q "$warning_words" <<<"$text"; then
    echo "flash-table.sh: $place warns (\"$warning_words\"), but no effect is over" >&2
    failed=1
  fi
done
exit "$failed"

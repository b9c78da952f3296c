#!/usr/bin/env bash
# Writes a fixed set of headless runs' outputs (18 recordings, snapshots, text dumps, a saved
# tavik.cfg, standard output) and their checksums, so a change meant to keep behaviour can be
# checked byte for byte against the build before it:
#   tools/reference-outputs.sh BUILD-FOLDER OUT-FOLDER
#   diff before/SHA256SUMS after/SHA256SUMS
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD-FOLDER OUT-FOLDER}" && pwd)
mkdir -p "${2:?usage: $0 BUILD-FOLDER OUT-FOLDER}"
out=$(cd "$2" && pwd)
tavik="$build/tavik/tavik"
vortelan="$build/vortelan/vortelan"
headless=(--display=none --clock=virtual --time=12:34:56.78)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/data/english.txt" "$repo/data/russian.txt" "$work/"

# A tavik.cfg whose only weighted record is effect number $1 (1..10).
single_effect_config() {
    awk -v keep="$1" -F, 'NR == 1 { print; next }
        { if (NR - 1 != keep) $1 = 0; print }' OFS=, "$repo/data/tavik.cfg"
}

# run NAME PROGRAM ARGS...: one run in its own folder; its files land in out as NAME.*
run() {
    local name=$1 program=$2
    shift 2
    local dir="$work/$name"
    mkdir -p "$dir"
    cp "$work/english.txt" "$work/russian.txt" "$dir/"
    [ -e "$dir/tavik.cfg" ] || cp "$repo/data/tavik.cfg" "$dir/"
    (cd "$dir" && "$program" "${headless[@]}" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" &&
        echo 0 || echo $?) >"$out/$name.status"
    cp "$dir/tavik.cfg" "$out/$name.cfg"
    for file in "$dir"/out.*; do
        [ -e "$file" ] && mv "$file" "$out/$name.${file##*.}"
    done
}

outputs=(--snapshot=out.png --text-dump=out.txt)
for effect in $(seq 1 10); do
    mkdir -p "$work/effect$effect"
    single_effect_config "$effect" >"$work/effect$effect/tavik.cfg"
    run "effect$effect" "$tavik" --run-ticks=400 --keys=3:Space --record-size=native \
        --record=out.gif "${outputs[@]}" -- english.txt
done
run mixed-43 "$tavik" --run-ticks=500 --keys=3:Space,200:Space --record=out.gif \
    "${outputs[@]}" -- english.txt
run mixed-native "$tavik" --run-ticks=500 --keys=3:Space --record-size=native \
    --record=out.gif "${outputs[@]}" -- russian.txt
run settings-43 "$tavik" --run-ticks=300 --keys=3:Space,20:M,40:Down,50:+,60:Right,70:+,80:*,90:S \
    --record=out.gif "${outputs[@]}" -- english.txt
run settings-native "$tavik" --keys=3:Space,20:M,40:Space,50:Up,60:-,70:/,80:S,100:Enter,200:Esc \
    --record-size=native --record=out.gif "${outputs[@]}" -- russian.txt
run refusal "$tavik" "${outputs[@]}"
run vortelan-43 "$vortelan" --run-ticks=600 --record=out.gif "${outputs[@]}"
run vortelan-native "$vortelan" --keys=2100:x --record-size=native --record=out.gif "${outputs[@]}"
run vortelan-quit "$vortelan" --keys=150:q --record=out.gif "${outputs[@]}"
run vortelan-end "$vortelan" --keys=1000:Space --record-size=native --record=out.gif \
    "${outputs[@]}"

# The source folder appears in start hints; it differs between checkouts.
sed -i "s|$repo|REPO|g" "$out"/*.stderr
(cd "$out" && rm -f SHA256SUMS && sha256sum -- * >"$work/sums" && mv "$work/sums" SHA256SUMS)
echo "$(ls "$out"/*.gif | wc -l) recordings; checksums in $out/SHA256SUMS"

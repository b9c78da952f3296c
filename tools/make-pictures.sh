#!/usr/bin/env bash
# Writes the README's pictures with the programs' own --snapshot and --record, headless on the
# virtual clock, so every run gives the same files:
#   docs/tavik.png, docs/tavik.gif, docs/vortelan.png, docs/vortelan.gif
#   tools/make-pictures.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" tavik vortelan >/dev/null
build=$(cd "$build" && pwd)
docs="$repo/docs"
mkdir -p "$docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/data/english.txt" "$repo/data/tavik.cfg" "$work/"
cd "$work"
headless=(--display=none --clock=virtual)

# The wandering boxes, 49 seconds into a show left to itself.
"$build/tavik/tavik" "${headless[@]}" --run-ticks=900 --snapshot="$docs/tavik.png" -- english.txt
# 16 seconds: Space skips the start screen's fade-in, the first effect plays over the start texts,
# a second Space moves on to the voxel cube and then the expanding rings.
"$build/tavik/tavik" "${headless[@]}" --run-ticks=300 --keys=3:Space,110:Space \
    --record="$docs/tavik.gif" -- english.txt
# The procession half-way: the primes found so far in the first rows, more on their way.
"$build/vortelan/vortelan" "${headless[@]}" --run-ticks=1000 --snapshot="$docs/vortelan.png"
# 16 seconds: the sieve crosses out the multiples of the primes up to 31, then the procession starts.
"$build/vortelan/vortelan" "${headless[@]}" --run-ticks=300 --record="$docs/vortelan.gif"

ls -l "$docs"

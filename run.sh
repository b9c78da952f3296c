#!/usr/bin/env bash
# Sets everything up and starts tavik with the English texts. Host options may follow, e.g.
#   ./run.sh --display=terminal
# The settings live in ~/.config/tavik (XDG_CONFIG_HOME), seeded once from data/tavik.cfg; F12
# screenshots land in the folder you start this in (unless XDG_PICTURES_DIR names another).
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
"$repo/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$repo/build" tavik vortelan >/dev/null
settings="${XDG_CONFIG_HOME:-$HOME/.config}/tavik"
mkdir -p "$settings"
[ -e "$settings/tavik.cfg" ] || cp "$repo/data/tavik.cfg" "$settings/tavik.cfg"
exec "$repo/build/tavik/tavik" --settings="$settings" "$@" -- "$repo/data/english.txt"

#!/usr/bin/env bash
# Sets everything up and starts tavik with the English texts. Host options may follow, e.g.
#   ./run.sh --display=terminal
# The settings live in ~/.config/tavik (XDG_CONFIG_HOME), seeded once from data/tavik.cfg.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
"$repo/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$repo/build" tavik vortelan >/dev/null
settings="${XDG_CONFIG_HOME:-$HOME/.config}/tavik"
mkdir -p "$settings"
[ -e "$settings/tavik.cfg" ] || cp "$repo/data/tavik.cfg" "$settings/tavik.cfg"
cd "$settings"
exec "$repo/build/tavik/tavik" "$@" -- "$repo/data/english.txt"

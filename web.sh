#!/usr/bin/env bash
# Builds both programs for the browser (emscripten, WebAssembly) into a static site in build-web/:
# index.html, tavik.html, vortelan.html and what they load. `./web.sh serve [PORT]` then serves
# it on 127.0.0.1 (port 8000 by default) for a look.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
site="$repo/build-web"

if [ "${1:-}" = serve ]; then
  port=${2:-8000}
  echo "http://127.0.0.1:$port/"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi

"$repo/install-deps.sh" web
# The font tables are made by a tool that runs here, so it comes from the native build; so do
# the programs' icons, which the pages show as their favicons.
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$repo/build" font_embed tavik_icon vortelan_icon >/dev/null
# emscripten's JavaScript optimizer needs Debian's node modules when another node comes first.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$repo" -B "$repo/build-web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DFONT_EMBED_EXECUTABLE="$repo/build/platform/font_embed" >/dev/null
ninja -C "$repo/build-web-cmake" tavik vortelan

rm -rf "$site"
mkdir -p "$site"
pages="$repo/hosts/browser/site"
cp "$pages/index.html" "$pages/site.css" "$repo/docs/tavik.png" "$repo/docs/vortelan.png" "$site/"
for program in tavik vortelan; do
  cp "$repo/build-web-cmake/$program/$program.js" "$repo/build-web-cmake/$program/$program.wasm" "$site/"
  cp "$repo/build/data/$program.png" "$site/$program-icon.png"
  sed "s/@PROGRAM@/$program/g" "$pages/program.html" >"$site/$program.html"
done
echo "Built the site in $site"

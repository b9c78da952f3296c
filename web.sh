#!/usr/bin/env bash
# Builds both programs for the browser (emscripten, WebAssembly) into a static site in build-web/:
# index.html, tavik.html, vortelan.html and what they load. `./web.sh serve [PORT]` then serves
# it on 127.0.0.1 (port 8000 by default; 0 picks a free one) for a look.
# CMAKE_BUILD_PARALLEL_LEVEL limits the native build's jobs.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
site="$repo/build-web"

# Serves the site until Ctrl-C; a port that cannot be had is one line, not a traceback.
serve='
import functools, http.server, sys
port, site = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as error:
    sys.exit(f"web.sh: cannot serve on 127.0.0.1:{port}: {error.strerror}")
print(f"Serving {site} on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
'

if [ "${1:-}" = serve ]; then
  port=${2:-8000}
  if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ]; then
    echo "web.sh: the port must be a number from 0 to 65535, not $port" >&2
    exit 2
  fi
  if [ ! -f "$site/index.html" ]; then
    echo "web.sh: there is no site in $site yet: build it first with $0" >&2
    exit 1
  fi
  exec python3 -c "$serve" "$port" "$site"
fi

"$repo/install-deps.sh" web
# The font tables are made by a tool that runs here, so it comes from a native build; so do the
# programs' pictures: the icons (the pages' favicons, the web apps' icons) and the front page's.
# That build has a folder of its own, so that a user's build/ keeps the type it was given. The
# configure step says only what went wrong; the builds show their progress and their errors.
tools="$repo/build-web-tools"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$repo" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
  cat "$log" >&2
  echo "web.sh: configuring the native build in $tools failed" >&2
  exit 1
fi
if ! cmake --build "$tools" --target font_embed tavik_pictures vortelan_pictures \
  vortelan_page_picture; then
  echo "web.sh: the native build of the font tool and the pictures failed; their errors are above" >&2
  exit 1
fi
# emscripten's JavaScript optimizer needs Debian's node modules when another node comes first.
export NODE_PATH=/usr/share/nodejs
if ! emcmake cmake -S "$repo" -B "$repo/build-web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DFONT_EMBED_EXECUTABLE="$tools/platform/font_embed" >"$log" 2>&1; then
  cat "$log" >&2
  echo "web.sh: configuring the browser build in $repo/build-web-cmake failed" >&2
  exit 1
fi
if ! ninja -C "$repo/build-web-cmake" tavik vortelan; then
  echo "web.sh: the browser build failed; its errors are above" >&2
  exit 1
fi

rm -rf "$site"
mkdir -p "$site"
pages="$repo/hosts/browser/site"
cp "$pages/index.html" "$pages/site.css" "$pages/app.js" "$pages/offline.js" "$site/"
for program in tavik vortelan; do
  cp "$repo/build-web-cmake/$program/$program.js" "$repo/build-web-cmake/$program/$program.wasm" "$site/"
  cp "$tools/data/$program.png" "$site/$program-icon.png"
  cp "$tools/data/$program-192.png" "$tools/data/$program-512.png" "$tools/data/$program-picture.png" \
    "$pages/$program.webmanifest" "$site/"
  sed "s/@PROGRAM@/$program/g" "$pages/program.html" >"$site/$program.html"
done
# Last: the service worker names every file above and the version they make together.
"$repo/tools/write-service-worker.sh" "$site"
echo "Built the site in $site. To look at it: $0 serve, then open http://127.0.0.1:8000/"

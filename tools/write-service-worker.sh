#!/usr/bin/env bash
# Writes the service worker of a built site, SITE/service-worker.js, from
# hosts/browser/site/service-worker.js: the list of every other file of SITE, and the version,
# a hash of those files' names and contents, so that any change to the site is a new version.
#   tools/write-service-worker.sh SITE
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
site=${1:?usage: write-service-worker.sh SITE}
worker=service-worker.js
cd "$site"
mapfile -t files < <(find . -type f ! -name "$worker" -printf '%P\n' | LC_ALL=C sort)
if [ "${#files[@]}" -eq 0 ]; then
  echo "write-service-worker.sh: $site holds no files to keep" >&2
  exit 1
fi
version=$(sha256sum -- "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|[${list%, }]|" "$repo/hosts/browser/site/$worker" >"$worker"

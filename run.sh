#!/usr/bin/env bash
# Sets everything up and starts tavik, or vortelan when named. An argument that is not an option
# names the program (tavik, the default, or vortelan) when it comes first, else tavik's texts: a
# language of data/ (english, the default, or russian) or any language file. Host options may
# come before or after them, e.g.
#   ./run.sh russian
#   ./run.sh --display=terminal data/russian.txt
#   ./run.sh vortelan --scale=2
#   ./run.sh tavik russian
# tavik keeps its settings where the installed one does: in ~/.config/tavik (XDG_CONFIG_HOME),
# which it seeds once from data/tavik.cfg, unless the folder you start this in holds a tavik.cfg
# or --settings names another; F12 screenshots land in the folder you start this in (unless
# XDG_PICTURES_DIR names another).
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)

usage() {
  echo "usage: $0 [HOST OPTIONS] [tavik] [english|russian|LANGUAGE-FILE]" >&2
  echo "       $0 vortelan [HOST OPTIONS]" >&2
  exit 2
}

# The options in order, the program, and the one other argument that is not an option.
# -window-id and -delay take the next argument as their value; everything after -- is the
# language.
options=()
program=
language=
while [ $# -gt 0 ]; do
  case $1 in
    --) [ $# -eq 2 ] && [ -z "$language" ] || usage; language=$2; shift ;;
    -window-id | --window-id | -delay | --delay) [ $# -ge 2 ] || usage; options+=("$1" "$2"); shift ;;
    -*) options+=("$1") ;;
    tavik | vortelan) [ -z "$program$language" ] && program=$1 || { [ -z "$language" ] || usage; language=$1; } ;;
    *) [ -z "$language" ] || usage; language=$1 ;;
  esac
  shift
done
program=${program:-tavik}
if [ "$program" = vortelan ] && [ -n "$language" ]; then
  echo "run.sh: vortelan takes no language file (it has no texts): $language" >&2
  exit 2
fi

# A file the user names as it is, else a language of data/ by its name (the .txt may be left
# out). data/ holds its CMakeLists.txt too, which is no language.
language=${language:-english}
languages=()
for text in "$repo"/data/*.txt; do
  [ "${text##*/}" = CMakeLists.txt ] || languages+=("$(basename "$text" .txt)")
done
file=
if [ -f "$language" ]; then
  file=$language
else
  for name in "${languages[@]}"; do
    [ "$language" != "$name" ] && [ "$language" != "$name.txt" ] || file=$repo/data/$name.txt
  done
fi
if [ -z "$file" ]; then
  echo "run.sh: no language file $language; the languages here: ${languages[*]}" >&2
  exit 2
fi

"$repo/install-deps.sh"
# The configure step says only what went wrong; the build shows its progress and its errors.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: configuring the build in $repo/build failed" >&2
  exit 1
fi
if ! cmake --build "$repo/build" --target tavik vortelan; then
  echo "run.sh: the build failed; its errors are above" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT

if [ "$program" = vortelan ]; then
  exec "$repo/build/vortelan/vortelan" ${options[@]+"${options[@]}"}
fi
exec "$repo/build/tavik/tavik" ${options[@]+"${options[@]}"} -- "$file"

#!/usr/bin/env bash
# run.sh, web.sh and install-deps.sh as a new user meets them: from a fresh copy of the source
# tree (the files a clone of it would hold, changes not yet committed included, and no build),
# with HOME in a temporary folder.
# install-deps.sh runs with stand-ins for id, dpkg-query, sudo and apt-get; run.sh builds the
# programs in the copy, first with a broken source file.
# Usage: scripts_test.sh SOURCE-FOLDER
set -euo pipefail
source=$(cd "$1" && pwd)
tmp=$(mktemp -d)
# The end stops the servers and socket holders still running, as this shell's jobs: a pid kept
# from their start may by then name another process (once a job has ended and been reaped, the
# system gives its pid to the next process that starts), which a kill must not reach.
trap 'kill $(jobs -pr) 2>/dev/null || true; rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The end: the failures counted, or $1 to say that all went well.
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
  echo "$1"
  exit 0
}

# Runs a command, expecting exit status $1; its output lands in $tmp/out and $tmp/err. One that
# should end at once runs under timeout, so that a regression fails rather than hangs.
expect_status() {
  local want=$1 status=0
  shift
  "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq "$want" ] || fail "$* exited $status, not $want: $(cat "$tmp/out" "$tmp/err")"
}

# Standard error is exactly one line holding $1.
expect_one_line() {
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -qF -- "$1" "$tmp/err" ||
    fail "standard error is not one line with '$1': $(cat "$tmp/err")"
}

git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "SKIP: $source is no git checkout whose files a clone would hold"; exit 77; }
clone="$tmp/clone"
mkdir "$clone"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --no-recursion --ignore-failed-read --null -cf - -T - |
  tar -C "$clone" -xf -
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" CMAKE_BUILD_PARALLEL_LEVEL=4
mkdir -p "$HOME"

# --- install-deps.sh, with stand-ins ----------------------------------------------------------
# fake/ holds id (user $uid), dpkg-query (every package installed or none), apt-get and, when
# asked, sudo; the last two note their arguments in $tmp/calls. Nothing else is on the PATH.
make_fakes() {
  local uid=$1 installed=$2 with_sudo=$3 fake="$tmp/fake"
  rm -rf "$fake"
  : >"$tmp/calls"
  mkdir "$fake"
  ln -s "$(command -v grep)" "$(command -v env)" "$fake/"
  printf '#!/bin/sh\necho %s\n' "$uid" >"$fake/id"
  if [ "$installed" = yes ]; then
    printf '#!/bin/sh\necho "install ok installed"\n' >"$fake/dpkg-query"
  else
    printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
  fi
  printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$tmp/calls" >"$fake/apt-get"
  [ "$with_sudo" = no ] || printf '#!/bin/sh\necho "sudo $*" >>"%s"\n' "$tmp/calls" >"$fake/sudo"
  chmod +x "$fake"/*
}

install_deps() { PATH="$tmp/fake" "$BASH" "$clone/install-deps.sh" "$@"; }
install_line="apt-get install -y -qq --no-install-recommends build-essential cmake"

# uid, all installed, sudo: the status, and what ran (the start of each line of calls).
while read -r uid installed with_sudo status calls; do
  case="uid $uid, installed $installed, sudo $with_sudo"
  make_fakes "$uid" "$installed" "$with_sudo"
  expect_status "$status" install_deps
  got=$(cut -c1-12 "$tmp/calls" | tr '\n' ' ' | sed 's/ *$//')
  [ -n "$got" ] || got=-
  [ "$got" = "$calls" ] || fail "$case: ran '$got', not '$calls'"
  case $calls in
    *apt-get*) grep -qF "$install_line" "$tmp/calls" || fail "$case: $(cat "$tmp/calls")" ;;
  esac
done <<'EOF'
1000 yes yes 0 -
1000 no  yes 0 sudo env DEB sudo env DEB
0    no  no  0 apt-get upda apt-get inst
1000 no  no  1 -
EOF

# Without sudo: one line that names the command for root with every missing package.
make_fakes 1000 no no
expect_status 1 install_deps web
expect_one_line "as root, run: apt-get update && apt-get install --no-install-recommends build-essential"
grep -qF "console-setup-linux emscripten" "$tmp/err" || fail "not every package named: $(cat "$tmp/err")"
grep -q "command not found" "$tmp/err" && fail "a command was not found: $(cat "$tmp/err")"

# --- web.sh serve -----------------------------------------------------------------------------
expect_status 1 timeout 20 "$clone/web.sh" serve
expect_one_line "build it first with $clone/web.sh"
expect_status 2 timeout 20 "$clone/web.sh" serve 80a
expect_one_line "the port must be a number"

mkdir "$clone/build-web"
echo "the site" >"$clone/build-web/index.html"
# A port that a listening socket holds: one line, no traceback.
coproc holder {
  exec python3 -c 'import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
sys.stdin.read()'
}
# Bash forgets holder_PID once the coprocess ends, so the pid is kept here.
holder_pid=$holder_PID
read -r -t 20 -u "${holder[0]}" port
expect_status 1 timeout 20 "$clone/web.sh" serve "$port"
expect_one_line "web.sh: cannot serve on 127.0.0.1:$port: Address already in use"
kill "$holder_pid" 2>/dev/null || true
wait "$holder_pid" || true

# A free port: the line that says where, then the site from there.
coproc server { exec "$clone/web.sh" serve 0 2>"$tmp/server-log"; }
server_pid=$server_PID
line=
read -r -t 20 -u "${server[0]}" line || true
url=$(grep -o 'http://127.0.0.1:[0-9]*/' <<<"$line" || true)
if [ -z "$url" ]; then
  fail "web.sh serve 0 said '$line'"
else
  page=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode(), end="")' "$url" 2>&1) || true
  [ "$page" = "the site" ] || fail "$url served '$page'"
fi
kill "$server_pid"
wait "$server_pid" || true
rm -rf "$clone/build-web"

# --- test.sh's stages --------------------------------------------------------------------------
# Each stage is named as it starts; a failure names its stage, its status and what passed before
# it, and ends the script with that status; a run that passes ends on one line with every
# stage's time. Times are whole seconds of the clock, so even a stage this short may take 1 s
# (when a second ticks while it runs) or more on a loaded machine.
stages() {
  bash -c 'stages_script=demo; source "$1"; shift
    for command in "$@"; do run_stage "$command" sh -c "$command"; done; report_stages' \
    _ "$source/tools/stages.sh" "$@"
}
expect_status 0 stages true "echo said"
grep -qx "=== demo: echo said" "$tmp/out" || fail "no heading for a stage: $(cat "$tmp/out")"
tail -n 1 "$tmp/out" | grep -qx "demo: all 2 stages passed in [0-9]* s: true [0-9]* s, echo said [0-9]* s" ||
  fail "the last line is no summary: $(tail -n 1 "$tmp/out")"
expect_status 3 stages true "exit 3" "echo never"
[ "$(wc -l <"$tmp/err")" -eq 1 ] &&
  grep -qxE 'demo: FAILED in stage "exit 3" \(status 3, after [0-9]+ s\); passed before it: true [0-9]+ s' "$tmp/err" ||
  fail "no line naming the failed stage and the one before: $(cat "$tmp/err")"
grep -q never "$tmp/out" && fail "a stage ran after a failed one"

# --- run.sh before it builds ------------------------------------------------------------------
# A language that is not there names the ones that are; two are refused.
expect_status 2 "$clone/run.sh" klingon
expect_one_line "run.sh: no language file klingon; the languages here: english russian"
expect_status 2 "$clone/run.sh" english russian
grep -q "^usage: " "$tmp/err" || fail "two languages: $(cat "$tmp/err")"
expect_status 2 "$clone/run.sh" vortelan russian
expect_one_line "run.sh: vortelan takes no language file"

# --- the builds show their errors -------------------------------------------------------------
# run.sh and web.sh install what is missing first; a test never installs a package, so on a
# machine without all of it their builds are left out.
mkdir "$tmp/no-install"
printf '#!/bin/sh\nexit 1\n' | tee "$tmp/no-install/apt-get" >"$tmp/no-install/sudo"
chmod +x "$tmp/no-install"/*
installed() {
  PATH="$tmp/no-install:$PATH" "$clone/install-deps.sh" "$1" >/dev/null 2>&1 ||
    { echo "NOTE: what ./install-deps.sh $1 installs is missing: its builds are not tried"; false; }
}

# Each breaks one source file of its build, and the compiler's error on it reaches the user.
if installed web; then
  cp "$clone/platform/font_embed.cpp" "$tmp/saved.cpp"
  echo 'x;' >>"$clone/platform/font_embed.cpp"
  expect_status 1 "$clone/web.sh"
  grep -q 'font_embed\.cpp:[0-9]*:[0-9]*: error' "$tmp/out" "$tmp/err" ||
    fail "web.sh does not show the compiler's error: $(cat "$tmp/out" "$tmp/err")"
  grep -qF "web.sh: the native build of the font tool and the pictures failed" "$tmp/err" || fail "no word of the failure: $(cat "$tmp/err")"
  cp "$tmp/saved.cpp" "$clone/platform/font_embed.cpp"
fi

installed run || finish "the scripts behave as far as tried"
cp "$clone/vortelan/sieve.cpp" "$tmp/saved.cpp"
echo 'x;' >>"$clone/vortelan/sieve.cpp"
expect_status 1 "$clone/run.sh" --display=none
grep -q 'sieve\.cpp:[0-9]*:[0-9]*: error' "$tmp/out" "$tmp/err" ||
  fail "run.sh does not show the compiler's error: $(cat "$tmp/out" "$tmp/err")"
grep -qF "run.sh: the build failed" "$tmp/err" || fail "no word of the failure: $(cat "$tmp/err")"
cp "$tmp/saved.cpp" "$clone/vortelan/sieve.cpp"

# --- run.sh's languages and options -----------------------------------------------------------
headless=(--display=none --clock=virtual --run-ticks=60)
expect_status 0 "$clone/run.sh" "${headless[@]}" --text-dump="$tmp/english.txt"
grep -q 'Linking CXX executable vortelan/vortelan' "$tmp/out" || fail "run.sh shows no progress: $(cat "$tmp/out")"
[ -f "$XDG_CONFIG_HOME/tavik/tavik.cfg" ] || fail "run.sh did not seed the settings"
grep -q '[A-Za-z]' "$tmp/english.txt" || fail "the English start shows no text"

# The Russian texts by name, by a path from the clone or from anywhere, after --; host options
# before and after. Each shows the same screen, which is not the English one.
mkdir "$tmp/elsewhere"
n=0
while read -r folder args; do
  n=$((n + 1))
  eval "set -- $args"
  cd "$folder"
  expect_status 0 "$clone/run.sh" "${headless[@]}" --text-dump="$tmp/russian$n.txt" "$@"
  cd "$tmp"
  cmp -s "$tmp/russian$n.txt" "$tmp/russian1.txt" || fail "./run.sh $args shows another screen"
done <<EOF
$clone russian --scale=2
$clone data/russian.txt
$tmp/elsewhere $clone/data/russian.txt
$tmp/elsewhere --scale=2 -- russian.txt
$clone tavik russian
$clone --scale=2 tavik data/russian.txt
EOF
cmp -s "$tmp/russian1.txt" "$tmp/english.txt" && fail "./run.sh russian shows the English screen"
grep -qF 'Приятного просмотра' "$tmp/russian1.txt" || fail "./run.sh russian shows no Russian text: $(cat "$tmp/russian1.txt")"

# vortelan by name, with the options before and after it, shows what it shows when run itself.
expect_status 0 "$clone/build/vortelan/vortelan" "${headless[@]}" --text-dump="$tmp/vortelan.txt"
expect_status 0 "$clone/run.sh" --scale=2 vortelan "${headless[@]}" --text-dump="$tmp/run-vortelan.txt"
cmp -s "$tmp/vortelan.txt" "$tmp/run-vortelan.txt" || fail "./run.sh vortelan shows another screen: $(cat "$tmp/err")"
cmp -s "$tmp/vortelan.txt" "$tmp/english.txt" && fail "./run.sh vortelan shows tavik's screen"

# A host option reaches tavik.
expect_status 1 "$clone/run.sh" --display=terminal english </dev/null
grep -qF "tavik: cannot open the terminal display" "$tmp/err" ||
  fail "--display=terminal did not reach tavik: $(cat "$tmp/err")"

finish "the scripts behave"

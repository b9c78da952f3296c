#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs both installed programs headless from a
# folder without tavik.cfg, with HOME and XDG_CONFIG_HOME inside the temporary folder.
# Usage: install_test.sh BUILD-FOLDER [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix with space"
headless=(--display=none --clock=virtual --run-ticks=40)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs a command, expecting exit status $1.
expect_status() {
    local want=$1 status=0
    shift
    "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" -eq "$want" ] || fail "$* exited $status, not $want: $(cat "$tmp/err")"
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tavik bin/vortelan share/tavik/tavik.cfg share/tavik/english.txt \
    share/tavik/russian.txt share/man/man6/tavik.6.gz share/man/man6/vortelan.6.gz \
    share/applications/tavik.desktop share/applications/vortelan.desktop \
    share/doc/tavik-vortelan/copyright share/doc/tavik-vortelan/changelog.gz; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done

for program in tavik vortelan; do
    # The man page names the files of this prefix, with the project's version.
    page=$(zcat "$prefix/share/man/man6/$program.6.gz")
    version=$("$prefix/bin/$program" --version)
    grep -q "^\.TH [A-Z]* 6 2026 \"$version\"" <<<"$page" || fail "$program.6 is not of $version"
    grep -Eq 'PREFIX|/usr/local' <<<"$page" && fail "$program.6 names PREFIX or /usr/local"
    [ "$program" = vortelan ] || grep -qF "$prefix/share/tavik/english.txt" <<<"$page" ||
        fail "$program.6 does not name $prefix/share/tavik"

    # The build folder's copy of the page renders without a warning, for the configured prefix.
    warnings=$(MANWIDTH=80 man --warnings -l "$build/man/$program.6" 2>&1 >"$tmp/page") ||
        fail "man -l $build/man/$program.6 fails: $warnings"
    [ -z "$warnings" ] || fail "man -l $build/man/$program.6 warns: $warnings"
    grep -q "$version" "$tmp/page" || fail "$build/man/$program.6 is not of $version"

    # xscreensaver's settings parse, name the program, and the link in its hack folder runs it.
    xml="$prefix/share/xscreensaver/config/$program.xml"
    if command -v xmllint >/dev/null; then
        xmllint --noout "$xml" || fail "$xml does not parse"
        [ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = "$program" ] ||
            fail "$xml does not name $program"
        # Each language is one word of the daemon's shell command line, quoted when needed,
        # naming the file after --language=.
        while IFS= read -r word; do
            file=$(xargs printf '%s' <<<"$word")
            file=${file#--language=}
            [ -f "$file" ] || fail "$xml names $file, which is not installed"
        done < <(xmllint --xpath '//option/@arg-set' "$xml" 2>/dev/null |
            sed -n 's/^ *arg-set="\(.*\)"$/\1/p')
    fi
    hack="$prefix/libexec/xscreensaver/$program"
    [ -L "$hack" ] && [ "$(readlink -f "$hack")" = "$(readlink -f "$prefix/bin/$program")" ] ||
        fail "$hack is not a link to bin/$program"
    [ "$("$hack" --version)" = "$version" ] || fail "$hack does not run"

    # The menu entry's icon is the program's own 64x64 picture, and AppStream takes its metadata.
    grep -q "^Icon=$program\$" "$prefix/share/applications/$program.desktop" ||
        fail "$program.desktop has no Icon=$program"
    icon="$prefix/share/icons/hicolor/64x64/apps/$program.png"
    file -b "$icon" | grep -q '^PNG image data, 64 x 64' || fail "$icon is not a 64x64 PNG"
    metainfo="$prefix/share/metainfo/io.github.tavik_vortelan.$program.metainfo.xml"
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net --strict --pedantic "$metainfo" >"$tmp/out" 2>&1 ||
            fail "$metainfo: $(cat "$tmp/out")"
    fi
    grep -q "<release version=\"${version#* }\"" "$metainfo" || fail "$metainfo is not of $version"
    # Its screenshots are pictures of the repository, by their address on the project's site.
    shots=$(sed -n 's|.*<image[^>]*>https://github.com/tavik-vortelan/tavik/raw/main/\(.*\)</image>.*|\1|p' "$metainfo")
    [ -n "$shots" ] || fail "$metainfo has no screenshot of the repository"
    for shot in $shots; do
        [ -f "$(dirname "$0")/../../$shot" ] || fail "$metainfo shows $shot, which the tree lacks"
    done
done

# Every program a menu entry starts, and every file it names, is in the prefix.
for entry in "$prefix"/share/applications/*.desktop; do
    grep -q '^Terminal=false$' "$entry" || fail "$entry: not Terminal=false"
    grep -q '^Exec="' "$entry" || fail "$entry: no quoted Exec line"
    while IFS= read -r word; do
        [ -e "$word" ] || fail "$entry names $word, which is not installed"
    done < <(grep '^Exec=' "$entry" | grep -o '"[^"]*"' | tr -d '"')
done

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
mkdir -p "$HOME" "$tmp/anywhere"
cd "$tmp/anywhere"
english="$prefix/share/tavik/english.txt"

# First use seeds the user's folder with the installed default; the dump stays where we are.
expect_status 0 "$prefix/bin/tavik" "${headless[@]}" --text-dump=dump.txt "$english"
cmp -s "$XDG_CONFIG_HOME/tavik/tavik.cfg" "$prefix/share/tavik/tavik.cfg" ||
    fail "the settings folder was not seeded with the installed tavik.cfg"
[ -s dump.txt ] || fail "the text dump is not in the start folder"
[ ! -e tavik.cfg ] || fail "tavik.cfg was written into the start folder"

# A folder with its own tavik.cfg uses that one, as before: this one is too short.
mkdir "$tmp/own"
printf '1,0\r\n' >"$tmp/own/tavik.cfg"
cd "$tmp/own"
expect_status 1 "$prefix/bin/tavik" "${headless[@]}" "$english"
grep -q '^tavik: Input past end of file' "$tmp/err" || fail "the start folder's tavik.cfg was not read"
cd "$tmp/anywhere"

# A user's own settings are never replaced.
printf '1,0\r\n' >"$XDG_CONFIG_HOME/tavik/tavik.cfg"
expect_status 1 "$prefix/bin/tavik" "${headless[@]}" "$english"
grep -q '^tavik: Input past end of file' "$tmp/err" || fail "the user's tavik.cfg was not read"
[ "$(cat "$XDG_CONFIG_HOME/tavik/tavik.cfg")" = $'1,0\r' ] || fail "the user's tavik.cfg changed"

# Without XDG_CONFIG_HOME the folder is ~/.config/tavik; --settings names another.
expect_status 0 env -u XDG_CONFIG_HOME "$prefix/bin/tavik" "${headless[@]}" "$english"
[ -f "$HOME/.config/tavik/tavik.cfg" ] || fail "~/.config/tavik was not seeded"
expect_status 0 "$prefix/bin/tavik" "${headless[@]}" --settings=party "$english"
[ -f party/tavik.cfg ] || fail "--settings=party was not seeded"

# Without a language file, the refusal, then how to start tavik with the installed one.
expect_status 0 "$prefix/bin/tavik" "${headless[@]}"
[ "$(cat "$tmp/err")" = "tavik: to start it here: tavik $english" ] ||
    fail "no hint at the installed english.txt: $(cat "$tmp/err")"

expect_status 0 "$prefix/bin/vortelan" "${headless[@]}"
[ ! -e "$XDG_CONFIG_HOME/vortelan" ] || fail "vortelan made a settings folder"

# The modules are found from the installed program, through the hack folder's link too: capture
# writes the picture, and each host loads and then finds no display here.
expect_status 0 "$prefix/libexec/xscreensaver/vortelan" "${headless[@]}" --snapshot=end.png
file -b end.png | grep -q '^PNG image data' || fail "the installed vortelan wrote no snapshot"
for display in window overlay terminal; do
    expect_status 1 "$prefix/bin/vortelan" --display=$display --run-ticks=1
    if grep -q 'cannot load' "$tmp/err"; then fail "--display=$display: $(cat "$tmp/err")"; fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures install checks failed" >&2
    exit 1
fi
echo "install: both programs run from $prefix"

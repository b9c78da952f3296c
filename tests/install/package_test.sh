#!/usr/bin/env bash
# Builds the Debian package with CPack, has lintian check it (no error, no warning) and
# desktop-file-validate its menu entries, and installs and removes it in a scratch dpkg root:
# every file lands under /usr, the files that name paths name /usr, and the removal leaves
# nothing behind.
# Usage: package_test.sh BUILD-FOLDER [CPACK]      (exit status 77: skipped)
set -euo pipefail
build=$1
cpack=${2:-cpack}
for tool in dpkg-deb dpkg lintian dpkg-shlibdeps desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$(ls "$tmp"/out/*.deb)
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
[ "$(basename "$deb")" = "tavik-vortelan_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL2"
# Installed-Size (KiB) is what the files take: their bytes, and at most 1 KiB more for each entry
# (rounding up, links, folders); a link followed would count its target twice.
read -r bytes entries < <(dpkg-deb -c "$deb" | awk '{ bytes += $3; entries++ } END { print bytes, entries }')
installed=$(dpkg-deb -f "$deb" Installed-Size)
[ "$installed" -ge $((bytes / 1024)) ] && [ "$installed" -le $((bytes / 1024 + entries)) ] ||
    fail "Installed-Size is $installed KiB for $((bytes / 1024)) KiB in $entries entries"

lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$tmp/lintian.log")"

# A scratch dpkg root: the package's files and nothing of the system's.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-not-root --force-bad-path --force-depends
           --log=/dev/null)
"${dpkg_root[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$tmp/dpkg.log")"
for file in usr/bin/tavik usr/bin/vortelan usr/share/tavik/english.txt \
    usr/share/man/man6/tavik.6.gz usr/share/doc/tavik-vortelan/copyright \
    usr/share/xscreensaver/config/tavik.xml usr/libexec/xscreensaver/vortelan \
    usr/share/icons/hicolor/64x64/apps/tavik.png \
    usr/share/metainfo/io.github.tavik_vortelan.tavik.metainfo.xml \
    usr/lib/tavik-vortelan/modules/{window,layer-shell,terminal,capture}.so; do
    [ -e "$root/$file" ] || fail "/$file is not installed"
done
[ -z "$(find "$root" -path "$root/var" -prune -o ! -path "$root" ! -path "$root/usr*" -print)" ] ||
    fail "files outside /usr"
for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" >"$tmp/validate.log" 2>&1 ||
        fail "desktop-file-validate $(basename "$entry"): $(cat "$tmp/validate.log")"
done
grep -q 'Exec="/usr/bin/tavik" "/usr/share/tavik/english.txt"' "$root/usr/share/applications/tavik.desktop" ||
    fail "the menu entry does not name /usr"
zcat "$root/usr/share/man/man6/tavik.6.gz" | grep -q '^\.B tavik /usr/share/tavik/english.txt$' ||
    fail "the man page's example does not name /usr/share/tavik"
grep -q 'arg-set="--language=/usr/share/tavik/russian.txt"' "$root/usr/share/xscreensaver/config/tavik.xml" ||
    fail "the screen-saver settings do not name /usr/share/tavik"
grep -q 'MIT' "$root/usr/share/doc/tavik-vortelan/copyright" || fail "the copyright names no MIT"

"${dpkg_root[@]}" --purge tavik-vortelan >"$tmp/dpkg.log" 2>&1 ||
    fail "dpkg --purge: $(cat "$tmp/dpkg.log")"
left=$(find "$root" -path "$root/var" -prune -o ! -path "$root" -print)
[ -z "$left" ] || fail "left after removal: $left"

if [ "$failures" -ne 0 ]; then
    echo "$failures package checks failed" >&2
    exit 1
fi
echo "package: $(basename "$deb") passes lintian, installs and removes cleanly"

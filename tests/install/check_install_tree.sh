#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs of it:
#   check_install_tree.sh <build dir> <source dir>
# the program in bin/, a menu entry and AppStream metainfo that their validators accept
# and that point at each other, the window icon's pictures in the hicolor theme, a man
# page naming every hot key of the help window, and a program that starts from any folder.
set -euo pipefail
build=$1
source=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected_files="bin/lumarvo
share/applications/lumarvo.desktop
share/doc/lumarvo/copyright
share/icons/hicolor/16x16/apps/lumarvo.png
share/icons/hicolor/32x32/apps/lumarvo.png
share/icons/hicolor/48x48/apps/lumarvo.png
share/man/man1/lumarvo.1.gz
share/metainfo/io.lumarvo.Lumarvo.metainfo.xml"
installed_files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed_files" != "$expected_files" ]; then
    fail "installed files differ from the expected list:"
    diff <(echo "$expected_files") <(echo "$installed_files") >&2 || true
fi
[ -x "$prefix/bin/lumarvo" ] || fail "bin/lumarvo is not executable"

# The menu entry: valid, starting the installed binary with no file argument, with
# the icon that the theme holds.
desktop=$prefix/share/applications/lumarvo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lumarvo.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = lumarvo ] || fail "Exec is '$(entry Exec)', not the bare program"
[ "$(entry Name)" = "Lumarvo°" ] || fail "Name is '$(entry Name)'"
[ "$(entry Categories)" = "Graphics;Viewer;" ] || fail "Categories is '$(entry Categories)'"
entry Comment | LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' || fail "the Comment is not Russian"
[ "$(entry Icon)" = lumarvo ] || fail "Icon is '$(entry Icon)'"

# Metainfo: valid on its own, and in the tree, where the validator also looks for the
# desktop file its launchable names.
metainfo=$prefix/share/metainfo/io.lumarvo.Lumarvo.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects the metainfo"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the tree"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = lumarvo.desktop ] || fail "the metainfo launches '$launchable'"
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$release" = "$version" ] || fail "the newest release in the metainfo is $release, the project is $version"

# Icons: square PNGs of their folder's size, taken from the window icon's richest
# pictures (the 256-colour ones, not the 16-colour ones beside them).
for size in 16 32 48; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/lumarvo.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size px PNG: $(file -b "$png")"
    colours=$(identify -format '%k' "$png")
    [ "$colours" -gt 17 ] || fail "the $size px icon has $colours colours: the 16-colour picture was taken"
done

# The man page formats without warnings and names every key the help window lists.
manpage=$prefix/share/man/man1/lumarvo.1.gz
warnings=$(zcat "$manpage" | LC_ALL=C.UTF-8 groff -man -Tutf8 -K utf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff warns on the man page: $warnings"
[ "$(lexgrog "$manpage" | sed 's/^[^:]*: //')" = '"lumarvo - просмотр рисунков в окне без рамки"' ] ||
    fail "the man page's name line is not found: $(lexgrog "$manpage" || true)"
page=$(zcat "$manpage" | LC_ALL=C.UTF-8 MANWIDTH=200 man -l - 2>/dev/null)
help_design=$source/src/help/form2_design.cpp
keys=$(sed -n '/keyColumn = {/,/};/p' "$help_design" | sed -n 's/.*QStringLiteral("\(.*\)").*/\1/p' | tail -n +2)
[ "$(echo "$keys" | wc -l)" -ge 11 ] || fail "the help window's key column was not found in $help_design"
while IFS= read -r key; do
    # groff prints "-" as a minus in the page; the key texts have the plain hyphen.
    grep -qF -- "$key" <<<"$(echo "$page" | sed 's/−/-/g')" || fail "the man page does not list the key '$key'"
done <<<"$keys"

# The program starts from a folder other than the build's, with no file argument: it
# either runs until it is stopped or ends cleanly.
cd "$prefix"
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/lumarvo" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 124 ] || fail "lumarvo ended with status $status"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install tree: all checks passed"

#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs of it:
#   check_install_tree.sh <build dir> <source dir>
# the program in bin/, a menu entry and AppStream metainfo that their validators accept
# and that point at each other, that opens the files of every picture kind; the icon in
# the hicolor theme at every size and scalable, a man page naming every hot key of the
# help window and the arguments, and a program that starts from any folder.
set -euo pipefail
# The man page, the menu entry and the metainfo hold Russian text: the tools
# that read them (lexgrog, man, appstreamcli, lintian) see it right only in a
# UTF-8 locale, which C.UTF-8 always is, whatever the caller's locale.
export LC_ALL=C.UTF-8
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

icon_sizes="16 24 32 48 64 128 256"
expected_files="bin/lumarvo
share/applications/lumarvo.desktop
share/doc/lumarvo/changelog.gz
share/doc/lumarvo/copyright
$(for size in $icon_sizes; do echo "share/icons/hicolor/${size}x${size}/apps/lumarvo.png"; done | LC_ALL=C sort)
share/icons/hicolor/scalable/apps/lumarvo.svg
share/man/man1/lumarvo.1.gz
share/metainfo/io.lumarvo.Lumarvo.metainfo.xml"
installed_files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed_files" != "$expected_files" ]; then
    fail "installed files differ from the expected list:"
    diff <(echo "$expected_files") <(echo "$installed_files") >&2 || true
fi
[ -x "$prefix/bin/lumarvo" ] || fail "bin/lumarvo is not executable"

# The menu entry: valid, starting the installed binary with the files a file manager
# opens with it, offered for every kind of picture the viewer lists, with the icon that
# the theme holds.
desktop=$prefix/share/applications/lumarvo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lumarvo.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "lumarvo %F" ] || fail "Exec is '$(entry Exec)', not 'lumarvo %F'"
mime_types="image/jpeg image/gif image/bmp image/x-bmp image/x-ms-bmp image/vnd.microsoft.icon
image/x-icon image/x-win-bitmap image/wmf image/x-wmf image/emf image/x-emf"
offered=$(entry MimeType | tr ';' '\n' | grep . | LC_ALL=C sort)
[ "$offered" = "$(echo $mime_types | tr ' ' '\n' | LC_ALL=C sort)" ] ||
    fail "MimeType is '$(entry MimeType)'"
# Each listed extension is one of those types in the system's MIME database, so a file
# manager offers the viewer for every file the file list shows.
if command -v xdg-mime >/dev/null && [ -d /usr/share/mime ]; then
    samples=$(mktemp -d)
    for ext in ico cur gif jpg bmp dib wmf emf jpeg; do
        : >"$samples/x.$ext"
        type=$(XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$samples/x.$ext" 2>/dev/null || true)
        grep -qx -- "${type%%;*}" <<<"$offered" || fail "*.$ext is $type, which MimeType does not list"
    done
    rm -rf "$samples"
fi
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

# Icons: square full-colour PNGs of their folder's size, and an SVG of the same picture
# (drawn at 256 pixels, it differs from the 256 px PNG only by the renderers' edges).
for size in $icon_sizes; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/lumarvo.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size px PNG: $(file -b "$png")"
    colours=$(identify -format '%k' "$png")
    [ "$colours" -gt 17 ] || fail "the $size px icon has only $colours colours"
done
svg=$prefix/share/icons/hicolor/scalable/apps/lumarvo.svg
file -b "$svg" | grep -q "SVG" || fail "$svg is not an SVG: $(file -b "$svg")"
rendered=$(mktemp --suffix=.png)
# librsvg draws it: ImageMagick would pick whichever SVG renderer is installed
# (its own one is far off).
rsvg-convert --width 256 --height 256 --output "$rendered" "$svg"
# compare says how far apart the two are on stderr, and exits 1 when they differ at all.
difference=$({ compare -metric RMSE "$rendered" "$prefix/share/icons/hicolor/256x256/apps/lumarvo.png" null: 2>&1 || true; } |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
rm -f "$rendered"
awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.05) }' ||
    fail "the SVG drawn at 256 px differs from the 256 px icon by $difference (RMSE, 0..1)"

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
# ... and the arguments, and that a second start opens a second viewer.
for word in ФАЙЛ ПАПКА file:// --help --version "второй запуск"; do
    grep -qF -- "$word" <<<"$(echo "$page" | sed 's/−/-/g')" || fail "the man page does not tell of '$word'"
done
[ "$(zcat "$manpage" | sed -n 's/^\.TH [^"]*"[^"]*" "Lumarvo \([^"]*\)".*/\1/p')" = "$version" ] ||
    fail "the man page is not of version $version"
changelog=$prefix/share/doc/lumarvo/changelog.gz
[ "$(zcat "$changelog" | head -n 1)" = "lumarvo ($version) unstable; urgency=medium" ] ||
    fail "the changelog does not begin with version $version: $(zcat "$changelog" | head -n 1)"

# The program starts from a folder other than the build's, with no file argument and
# with one: it either runs until it is stopped or ends cleanly.
cd "$prefix"
for argument in "" "$source/samples/Balloons.bmp"; do
    status=0
    QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/lumarvo" ${argument:+"$argument"} || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || fail "lumarvo $argument ended with status $status"
done
[ "$("$prefix/bin/lumarvo" --version)" = "lumarvo $version" ] || fail "--version says '$("$prefix/bin/lumarvo" --version)'"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install tree: all checks passed"

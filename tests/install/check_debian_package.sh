#!/usr/bin/env bash
# Builds the Debian package from the build folder into a scratch folder and checks it:
#   check_debian_package.sh <build dir> <source dir>
# its name and fields, that it depends on the Qt libraries the binary links, on the
# packages of the plugins Qt loads at run time and on the fonts the windows are laid out
# for, that apt can resolve those dependencies, that it holds exactly the installed files,
# owned by root, under /usr, with a hardened, stripped program; that lintian finds no
# error or warning in it, and that a software catalogue takes it with its icons.
set -euo pipefail
# The man page, the menu entry and the metainfo hold Russian text: the tools
# that read them (lexgrog, man, appstreamcli, lintian) see it right only in a
# UTF-8 locale, which C.UTF-8 always is, whatever the caller's locale.
export LC_ALL=C.UTF-8
build=$1
source=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
deb=$scratch/lumarvo_${version}_${architecture}.deb
[ -f "$deb" ] || {
    echo "FAIL: cpack made no $deb:" >&2
    ls "$scratch" >&2
    exit 1
}

dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumarvo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

# Depends: the names alone, one a line.
depends=$(field Depends)
depended=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation2 \
    fonts-opensymbol fonts-symbola; do
    grep -qx "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
[ -z "$(uniq -d <<<"$depended")" ] || fail "Depends names a package twice: $depends"
# Qt loads these at run time, so only their packages' names in Depends bring them.
plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins
for plugin in platforms/libqxcb.so imageformats/libqgif.so \
    imageformats/libqico.so imageformats/libqjpeg.so; do
    owner=$(dpkg-query --search "$plugins/$plugin" | sed -n '1s/:.*//p')
    [ -n "$owner" ] || fail "no package holds $plugins/$plugin"
    grep -qx "$owner" <<<"$depended" || fail "Depends lacks $owner, which holds $plugin: $depends"
done
# The Wayland plugin is recommended, not required: on X11 the program runs without it (and
# without what its package brings: QtQuick, QML, QtNetwork).
wayland_owner=$(dpkg-query --search "$plugins/platforms/libqwayland-generic.so" | sed -n '1s/:.*//p')
[ -n "$wayland_owner" ] || fail "no package holds $plugins/platforms/libqwayland-generic.so"
grep -qx "$wayland_owner" <<<"$depended" && fail "Depends names $wayland_owner: $depends"
recommends=$(field Recommends)
echo "$recommends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$wayland_owner" ||
    fail "Recommends lacks $wayland_owner, which holds the Wayland plugin: '$recommends'"
# Every dependency is one that apt knows and can satisfy.
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    fail "apt cannot resolve the package's dependencies"
}

# Contents: the installed files under /usr, and nothing else.
dpkg-deb -c "$deb"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
expected="./usr/bin/lumarvo
./usr/share/applications/lumarvo.desktop
./usr/share/doc/lumarvo/changelog.gz
./usr/share/doc/lumarvo/copyright
$(for size in 16 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/lumarvo.png"; done | LC_ALL=C sort)
./usr/share/icons/hicolor/scalable/apps/lumarvo.svg
./usr/share/man/man1/lumarvo.1.gz
./usr/share/metainfo/io.lumarvo.Lumarvo.metainfo.xml"
if [ "$contents" != "$expected" ]; then
    fail "the package's files differ from the expected list:"
    diff <(echo "$expected") <(echo "$contents") >&2 || true
fi
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print }' | grep . >&2 &&
    fail "files not owned by root"
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/lumarvo" { print $1 }' | grep -qx -- -rwxr-xr-x ||
    fail "usr/bin/lumarvo is not mode 755"

# The packaged program is stripped; its debugging symbols stay in the build folder.
dpkg-deb -x "$deb" "$scratch/root"
file -b "$scratch/root/usr/bin/lumarvo" | grep -q ', stripped' ||
    fail "usr/bin/lumarvo is not stripped: $(file -b "$scratch/root/usr/bin/lumarvo")"
program=$scratch/root/usr/bin/lumarvo
readelf -S -W "$program" | grep -qE ' \.comment ' && fail "usr/bin/lumarvo keeps its .comment section"
# Hardened as Debian's packages are: PIE, RELRO with BIND_NOW, stack protector, fortified
# string and memory functions.
readelf -h "$program" | grep -q 'DYN (Position-Independent Executable' || fail "usr/bin/lumarvo is not PIE"
readelf -l -W "$program" | grep -q GNU_RELRO || fail "usr/bin/lumarvo has no RELRO segment"
readelf -d -W "$program" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "usr/bin/lumarvo is not linked with -z now"
symbols=$(readelf --dyn-syms -W "$program")
grep -q __stack_chk_fail <<<"$symbols" || fail "usr/bin/lumarvo has no stack protector"
grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "usr/bin/lumarvo calls no fortified function"

desktop-file-validate "$scratch/root/usr/share/applications/lumarvo.desktop" ||
    fail "desktop-file-validate rejects the packaged menu entry"
appstreamcli validate-tree --no-net "$scratch/root/usr" || fail "appstreamcli rejects the packaged tree"

# A software catalogue (as a distribution's is made) keeps the program, with its icon at
# 64 px and more; without one, it would leave the program out.
if appstreamcli compose --help >/dev/null 2>&1; then
    appstreamcli compose --no-net --result-root="$scratch/catalogue" --origin=lumarvo \
        "$scratch/root" >"$scratch/compose.log" 2>&1 || {
        cat "$scratch/compose.log" >&2
        fail "appstreamcli compose fails on the package"
    }
    catalogue=$(zcat "$scratch"/catalogue/usr/share/swcatalog/xml/lumarvo.xml.gz 2>/dev/null || true)
    grep -q '<id>io.lumarvo.Lumarvo</id>' <<<"$catalogue" || {
        cat "$scratch/compose.log" >&2
        fail "the catalogue left the program out"
    }
    for size in 64 128; do
        grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$catalogue" ||
            fail "the catalogue has no $size px icon"
    done
    grep -q '<mediatype>image/jpeg</mediatype>' <<<"$catalogue" || fail "the catalogue does not know it opens JPEG"
else
    fail "appstreamcli compose is not installed (appstream-compose)"
fi

# lintian: no error and no warning; the info tags it leaves are printed for the log.
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || {
    cat "$scratch/lintian.log" >&2
    fail "lintian reports errors or warnings"
}
cat "$scratch/lintian.log"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Debian package: all checks passed"

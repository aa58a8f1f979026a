#!/usr/bin/env bash
# Builds the Debian package from the build folder into a scratch folder and checks it:
#   check_debian_package.sh <build dir> <source dir>
# its name and fields, that it depends on the Qt libraries the binary links and on the
# packages of the plugins Qt loads at run time, that apt can resolve those dependencies,
# and that it holds exactly the installed files, owned by root, under /usr.
set -euo pipefail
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
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qx "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
[ -z "$(uniq -d <<<"$depended")" ] || fail "Depends names a package twice: $depends"
# Qt loads these at run time, so only their packages' names in Depends bring them.
plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins
for plugin in platforms/libqxcb.so imageformats/libqgif.so imageformats/libqico.so imageformats/libqjpeg.so; do
    owner=$(dpkg-query --search "$plugins/$plugin" | sed -n '1s/:.*//p')
    [ -n "$owner" ] || fail "no package holds $plugins/$plugin"
    grep -qx "$owner" <<<"$depended" || fail "Depends lacks $owner, which holds $plugin: $depends"
done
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
./usr/share/doc/lumarvo/copyright
./usr/share/icons/hicolor/16x16/apps/lumarvo.png
./usr/share/icons/hicolor/32x32/apps/lumarvo.png
./usr/share/icons/hicolor/48x48/apps/lumarvo.png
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
desktop-file-validate "$scratch/root/usr/share/applications/lumarvo.desktop" ||
    fail "desktop-file-validate rejects the packaged menu entry"
appstreamcli validate-tree --no-net "$scratch/root/usr" || fail "appstreamcli rejects the packaged tree"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "Debian package: all checks passed"

#!/usr/bin/env bash
# Redraws every picture of both windows into this folder, and the menu icons into
# data/icons:
#   src/assets/generate.sh
# Needs Qt 6 (qt6-base-dev), cmake and ImageMagick's convert.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
generator=$("$here/generator/build.sh")
png=$(mktemp -d)
trap 'rm -rf "$png"' EXIT

"$generator" assets "$here" "$png"
# The menu entry's icon in every size, and scalable, from the window icon's design.
"$generator" menu-icons "$here/../../data/icons"

# Every GIF gets at most 256 colours. The transparent ones carry on/off alpha already, so
# ImageMagick keeps one palette entry for the clear pixels. -strip leaves out comments.
for name in fit proc spravka x11 x12 image2 fit@2x proc@2x spravka@2x x11@2x x12@2x image2@2x; do
    convert "$png/$name.png" -strip +dither -colors 255 "$here/$name.gif"
done
# The two opaque pictures have gradients: dithered to 256 colours.
for name in x13 help x13@2x help@2x; do
    convert "$png/$name.png" -strip -dither FloydSteinberg -colors 256 "$here/$name.gif"
done

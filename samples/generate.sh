#!/usr/bin/env bash
# Redraws the sample picture folder:
#   samples/generate.sh
# Needs Qt 6 (qt6-base-dev), cmake and ImageMagick's convert. Metafile samples (.wmf, .emf)
# are made separately and are left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
generator=$("$here/../src/assets/generator/build.sh")
png=$(mktemp -d)
trap 'rm -rf "$png"' EXIT

"$generator" samples "$here" "$png"

# Twelve frames, 80 ms each, looping; one shared palette keeps the frames steady.
convert -delay 8 -loop 0 "$png"/pinwheel-*.png -strip +dither -colors 128 -layers Optimize \
    "$here/Pinwheel.gif"

#!/bin/sh
# Renders the program's icon (data/icons/*.svg) into the PNG sizes that are
# kept beside it and installed into the hicolor theme. Run after changing
# the drawing; needs Debian's librsvg2-bin.
set -eu
cd "$(dirname "$0")/../data/icons"
for svg in *.svg; do
    name="${svg%.svg}"
    for size in 16 24 32 48 64 128 256; do
        mkdir -p "${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/$name.png"
    done
done

#!/usr/bin/env bash
# Draws the Zapotine icon with ImageMagick: a red film clapperboard on a navy
# rounded square. Only drawing primitives, no external image.
# Output: zapotine.ico holding 48, 32 and 16 px images; with --master FILE, only the 192 px
# drawing, as a PNG (make-installer-picture.sh takes it from there).
#
# The icon's images are stored PNG-compressed, not as the classic uncompressed bitmaps: Windows
# reads PNG images in icons of any size since Vista (the program starts on Windows 7), and the
# three images take about a third of the bytes, which the program carries in its resources.
# ImageMagick writes an icon's small images as bitmaps, so the icon directory is written here
# around its PNG files (pack_icon below).
#
# Each size is drawn from a 192 px master and scaled down, so small sizes keep
# anti-aliased edges. Dates and the PNG timestamp chunks are stripped so that a
# rerun gives the same file as far as ImageMagick allows.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
master_only=
if [[ ${1:-} == --master ]]; then
    master_only=$2
fi
out=${1:-$here/zapotine.ico}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

navy='#1b2a5c'
red='#d32f2f'
dark_red='#8e1b1b'
white='#f5f5f5'

# Master at 192 px (4 x 48). Geometry of the clapper:
#   body: the slate, a red rectangle with two white lines (the fields to write on)
#   arm:  the hinged striped bar on top, slightly tilted open
convert -size 192x192 xc:none \
    -fill "$navy" -draw 'roundrectangle 4,4 187,187 34,34' \
    -fill "$red" -stroke "$dark_red" -strokewidth 4 \
    -draw 'rectangle 30,86 162,160' \
    -stroke none -fill "$white" \
    -draw 'rectangle 44,104 148,112' \
    -draw 'rectangle 44,128 120,136' \
    -fill "$red" -stroke "$dark_red" -strokewidth 4 \
    -draw 'rectangle 30,62 162,82' \
    -stroke none -fill "$white" \
    -draw 'polygon 48,64 66,64 56,80 38,80' \
    -draw 'polygon 84,64 102,64 92,80 74,80' \
    -draw 'polygon 120,64 138,64 128,80 110,80' \
    -fill "$red" -stroke "$dark_red" -strokewidth 4 \
    -draw 'polygon 30,56 158,22 164,42 36,76' \
    -stroke none -fill "$white" \
    -draw 'polygon 50,50 67,46 62,64 45,68' \
    -draw 'polygon 85,41 102,36 97,55 80,59' \
    -draw 'polygon 120,31 137,27 132,45 115,50' \
    -fill "$white" -draw 'circle 36,66 41,66' \
    "$work/master.png"

if [[ -n $master_only ]]; then
    cp "$work/master.png" "$master_only"
    exit 0
fi

for size in 48 32 16; do
    # PNG32: 8-bit RGBA whatever the colours, as a 32-bit icon image is.
    convert "$work/master.png" -filter Lanczos -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time -define png:compression-level=9 \
        "PNG32:$work/icon-$size.png"
done

# An icon file: the ICONDIR header (reserved 0, type 1, count), one 16-byte ICONDIRENTRY per image
# (width, height, colours 0, reserved 0, planes 1, 32 bits a pixel, byte count, offset), then the
# images themselves, here whole PNG files.
pack_icon() {
    python3 - "$@" <<'PY'
import struct
import sys

out, images = sys.argv[1], sys.argv[2:]
pngs = [open(name, "rb").read() for name in images]
offset = 6 + 16 * len(pngs)
head = struct.pack("<HHH", 0, 1, len(pngs))
entries = b""
for png in pngs:
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR"
    width, height, depth, colour = struct.unpack(">IIBB", png[16:26])
    assert width == height <= 256 and depth == 8 and colour == 6, "not an 8-bit RGBA square"
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
with open(out, "wb") as icon:
    icon.write(head + entries + b"".join(pngs))
PY
}

pack_icon "$out" "$work/icon-48.png" "$work/icon-32.png" "$work/icon-16.png"

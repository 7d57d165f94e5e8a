#!/usr/bin/env bash
# Draws the picture of the setup program's welcome and finish pages with ImageMagick: the
# icon's clapperboard on a navy band, at the size those pages show (164 x 314 pixels), as the
# 24-bit BMP the installer kit takes.
# Output: installer-welcome.bmp, or the file named.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/installer-welcome.bmp}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/make-icon.sh" --master "$work/master.png"

# The icon's navy, darker towards the foot; the clapperboard in the upper third, where the
# pages' text does not reach (it stands to the right of the picture).
convert -size 164x314 gradient:'#1b2a5c-#0b1230' \
    \( "$work/master.png" -filter Lanczos -resize 132x132 \) \
    -gravity north -geometry +0+46 -composite \
    -fill '#d32f2f' -draw 'rectangle 0,226 164,232' \
    -strip -type TrueColor BMP3:"$out"

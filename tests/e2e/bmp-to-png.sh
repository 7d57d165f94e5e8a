#!/usr/bin/env bash
# Turns the screenshots the end-to-end driver saved as BMP into PNG files beside them.
# Exit 77 (skipped) without ImageMagick or without screenshots.
set -euo pipefail

folder=${1:?usage: bmp-to-png.sh FOLDER}
command -v convert >/dev/null || exit 77
shopt -s nullglob
pictures=("$folder"/*.bmp)
((${#pictures[@]} > 0)) || exit 77
for bmp in "${pictures[@]}"; do
    convert "$bmp" "${bmp%.bmp}.png"
    echo "${bmp%.bmp}.png"
done

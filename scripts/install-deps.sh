#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run command need. Does nothing
# when they are all there already, so every other script can call it first.
set -euo pipefail

packages=(
    # Native build and tests
    cmake make g++ doctest-dev
    # The format check that scripts/test.sh runs first
    clang-format
    # Grapheme cluster tables, generated at build time from the Unicode Character Database
    python3 unicode-data
    # Fuzzing
    clang libclang-rt-14-dev
    # The Windows build, and running it
    mingw-w64 wine wine64 fonts-wine xvfb x11-utils
    # The setup programs
    nsis
    # Screenshots, the handwriting font's stand-in, regenerating the sounds
    imagemagick fonts-dancingscript sox
    # Fonts Wine finds on the host for titles in other scripts: Greek, Cyrillic, Hebrew and Arabic;
    # Chinese, Japanese and Korean; emoji, drawn in one colour
    fonts-dejavu-core fonts-wqy-microhei fonts-symbola
    # Benchmark timing
    hyperfine
    # The tests' own sound server and its recorder
    pulseaudio pulseaudio-utils
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
    fi
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" </dev/null

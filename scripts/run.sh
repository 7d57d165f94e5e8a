#!/usr/bin/env bash
# Builds Zapotine and starts it under Wine.
#   scripts/run.sh
# With DISPLAY set, the program opens on that display and the script returns when it is closed.
# Without one, it runs on a private Xvfb: once the first title is typed out, a screenshot is
# saved as zapotine.png in the current folder and the program is closed.
#
# Wine runs in Zapotine's private prefix (build/wineprefix, or ZAPOTINE_WINEPREFIX), never in
# ~/.wine. The program runs in build/run; when it remembers no data file yet, that folder gets
# a small French sample list as video.txt, the name the program falls back to.
set -euo pipefail

here=$PWD
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

scripts/install-deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target zapotine
program=$repo/build/win64/ui/zapotine.exe
# ZAPOTINE_SETTINGS_KEY and ZAPOTINE_DATA_FILE_VALUE: where the program remembers its data file.
# shellcheck source=/dev/null
source build/win64/settings-location.sh

# shellcheck source=SCRIPTDIR/wine-env.sh
source scripts/wine-env.sh
zapotine_wine_prefix

headless=false
[[ -n ${DISPLAY:-} ]] || headless=true
program_pid=
cleanup() {
    # Only what this script started: the program, then (once the prefix's server has gone with
    # its helpers, which draw on it) our X server.
    if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
    fi
    if $headless; then
        timeout 20 "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
        zapotine_xvfb_stop
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Before any wine process runs: the prefix's desktop opens on the display they find.
if $headless; then
    zapotine_xvfb_start
fi

run_dir=$repo/build/run
mkdir -p "$run_dir"
if ! "$WINELOADER" reg query "HKCU\\$ZAPOTINE_SETTINGS_KEY" /v "$ZAPOTINE_DATA_FILE_VALUE" \
    </dev/null >/dev/null 2>&1; then
    # A first run: give the program something to pick from. An existing list may hold the
    # user's edits; it stays.
    if [[ ! -e $run_dir/video.txt ]]; then
        cp resources/films.txt "$run_dir/video.txt"
    fi
    echo "No data file remembered yet: starting with the sample list $run_dir/video.txt"
fi

if ! $headless; then
    cd "$run_dir"
    status=0
    "$WINELOADER" "$program" </dev/null || status=$?
    echo "Zapotine closed (exit code $status)."
    exit "$status"
fi

cmake --build --preset win64 --target zapotine_snapshot
snapshot=$repo/build/win64/tests/e2e/zapotine_snapshot.exe
picture=$here/zapotine.png
bitmap=$(mktemp --suffix=.bmp)
trap 'rm -f "$bitmap"; cleanup' EXIT

(cd "$run_dir" && exec "$WINELOADER" "$program" </dev/null >/dev/null 2>&1) &
program_pid=$!
# It waits for the first title to be typed out, saves the window, then closes it.
if ! "$WINELOADER" "$snapshot" --out="$bitmap" </dev/null; then
    echo "zapotine: the program did not show a title in time" >&2
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=
convert "$bitmap" "$picture"
echo "Zapotine typed its first title and closed (exit code $status)."
echo "Screenshot: $picture"

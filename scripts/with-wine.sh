#!/usr/bin/env bash
# Runs a command inside Zapotine's Wine environment, typically ctest:
#   scripts/with-wine.sh ctest --test-dir build-win
#   scripts/with-wine.sh cmake/wine-emulator.sh path/to/prog.exe
# Prepares the private prefix, starts a private Xvfb when there is no DISPLAY,
# a private sound server (a PulseAudio null sink the tests record) and a
# persistent, pre-warmed wineserver; stops them afterwards. Exits with the
# command's exit code.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

# shellcheck source=SCRIPTDIR/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

# shellcheck disable=SC2317  # only called through the EXIT trap
cleanup() {
    zapotine_wine_stop
    zapotine_sound_cleanup
    zapotine_xvfb_stop
}
trap cleanup EXIT
# Turn Ctrl-C / kill into a normal exit so the EXIT trap cleans up.
trap 'exit 130' INT
trap 'exit 143' TERM

# A server left over from an earlier run (e.g. a bare ctest, whose emulator
# keeps one up a few seconds) may have been started without our DISPLAY and
# is not persistent: start from a clean state. This prefix is ours alone.
zapotine_wine_stop
zapotine_wine_prefix
zapotine_xvfb_start
# The programs under test play into a sound server of their own, which the tests record: before
# any wine process starts, so that all of them find it.
zapotine_sound_start

# Start the server and wine's background processes here, detached from our
# stdio. Otherwise the first test would start them with ctest's pipes as
# stdio, and ctest would wait for them to exit (seconds per test, or forever
# with a persistent server). -p keeps the server up between tests, saving its
# ~1 s cold start each time. "already running" is not an error for us.
"$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
"$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# Runs a command inside Zapotine's Wine environment, typically ctest:
#   scripts/with-wine.sh ctest --preset win64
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

# A persistent server, warm before the first test.
zapotine_wine_warm || true

status=0
"$@" || status=$?
exit "$status"

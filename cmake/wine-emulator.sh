#!/usr/bin/env bash
# CMAKE_CROSSCOMPILING_EMULATOR for the Windows build: ctest runs each test as
#   cmake/wine-emulator.sh prog.exe args...
# It runs the exe with Zapotine's private Wine environment and returns its exit
# code. It does not start an X server: whoever runs ctest provides DISPLAY
# (see scripts/with-wine.sh); console test programs also run without one.
# Works under a bare ctest too, but scripts/with-wine.sh is faster.
set -euo pipefail

# shellcheck source=SCRIPTDIR/../scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-env.sh"

zapotine_wine_prefix

# Normally scripts/with-wine.sh has started a warm server already and this
# fails at once ("already running"). Under a bare ctest it has not: then the
# test's own wine process would start services.exe & co. with ctest's pipes as
# their stdio, and ctest would wait ~3 s per test for them to exit. So start
# the server and those processes here, detached; -p5 keeps the server up 5 s
# after its last client, long enough to reach the next test, then it exits.
zapotine_wine_warm 5 || true

exec "$WINELOADER" "$@"

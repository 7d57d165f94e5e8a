#!/usr/bin/env bash
# A longer random-use run: the real program driven under Wine by a seeded sequence of what a
# person can do, checked after every action.
#   scripts/random-use.sh [ACTIONS] [SEED]     2000 actions by default, the seed from the clock
# Each run prints its seed; a failure prints the command that repeats it. The screen at the
# failure is left in build/win64/e2e-artifacts/random-use-failure.bmp.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

actions=${1:-2000}
seed=${2:-}

[[ -f build/win64/CMakeCache.txt ]] || cmake --preset win64 -DZAPOTINE_WERROR=ON >/dev/null
nice -n 10 cmake --build --preset win64 --target zapotine e2e_random_use >/dev/null

build=$PWD/build/win64
exec scripts/with-wine.sh cmake/wine-emulator.sh "$build/tests/e2e/e2e_random_use.exe" \
    --zapotine="$build/ui/zapotine.exe" --artifacts="$build/e2e-artifacts" \
    --actions="$actions" ${seed:+--seed="$seed"}

#!/usr/bin/env bash
# The tests' sound server and its recorder (see scripts/wine-env.sh), for a test program that
# stops and restarts them in the middle of a run, or for a shell:
#   scripts/sound-rig.sh start | stop | record FILE | stop-recording
# Works on the server of ZAPOTINE_SOUND_DIR, as exported by scripts/with-wine.sh. Without it,
# `start` makes a new server and prints its folder; that one runs until `stop` is given with
# ZAPOTINE_SOUND_DIR set to it.
set -euo pipefail

# shellcheck source=SCRIPTDIR/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

case ${1:-} in
start)
    zapotine_sound_start
    echo "ZAPOTINE_SOUND_DIR=$ZAPOTINE_SOUND_DIR"
    ;;
stop)
    zapotine_sound_stop
    ;;
record)
    if (($# != 2)); then
        echo "usage: $0 record FILE" >&2
        exit 2
    fi
    zapotine_record_start "$2"
    ;;
stop-recording)
    zapotine_record_stop
    ;;
*)
    echo "usage: $0 start | stop | record FILE | stop-recording" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# The portable zip as a user who never runs an installer meets it, under Wine:
#   portable_zip_test.sh ZIP PROGRAM RESOURCES SNAPSHOT SOUNDS_HEARD WORK_FOLDER SETTINGS_LOCATION
# ZIP is the x86_64 zip, PROGRAM the zapotine.exe it must hold, RESOURCES the sources' resources
# folder (the sounds and the starter list it must hold); SNAPSHOT and SOUNDS_HEARD are the test
# tools of the same build. WORK_FOLDER holds the test's Wine prefix, made afresh at every run,
# its recording and its picture. SETTINGS_LOCATION is the build's settings-location.sh.
#
# 1. The zip holds the program, its two sounds, the starter list and a French LISEZMOI.txt that
#    Notepad reads right (UTF-8 with a byte order mark, CR LF) and that names the registry key.
# 2. Unpacked into an empty folder of a fresh prefix and started from there, as a double click
#    starts it, the program types a title of the list beside it, with both of its sounds, found
#    beside it, heard whole on the tests' own sound server; it remembers that list and closes
#    with code 0.
set -euo pipefail

if (($# != 7)); then
    echo "usage: $0 ZIP PROGRAM RESOURCES SNAPSHOT SOUNDS_HEARD WORK_FOLDER SETTINGS_LOCATION" >&2
    exit 2
fi
mkdir -p "$6"
zip=$(realpath "$1") program=$(realpath "$2") resources=$(realpath "$3")
snapshot=$(realpath "$4") sounds_heard=$(realpath "$5") work=$(realpath "$6")
# ZAPOTINE_SETTINGS_KEY and ZAPOTINE_DATA_FILE_VALUE.
# shellcheck source=/dev/null
source "$7"

# A prefix of its own, made afresh: a user who never had Zapotine. A sound server of its own too,
# which only this run plays into.
export ZAPOTINE_WINEPREFIX=$work/wineprefix
unset ZAPOTINE_SOUND_DIR PULSE_SERVER PULSE_CLIENTCONFIG
# shellcheck source=SCRIPTDIR/../../scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

# shellcheck disable=SC2317  # only called through the EXIT trap
cleanup() {
    zapotine_wine_stop
    zapotine_sound_cleanup
    zapotine_xvfb_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
expect_equal() { # what expected actual
    [[ $2 == "$3" ]] || fail "$1: expected '$2', got '$3'"
}

echo "--- 1. what the zip holds"
expect_equal "the zip's files" "Dactylo.wav LISEZMOI.txt caisse.wav video.txt zapotine.exe" \
    "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
unpacked=$work/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
cmp -s "$program" "$unpacked/zapotine.exe" || fail "the zip's program is not the built one"
for sound in Dactylo.wav caisse.wav; do
    cmp -s "$resources/$sound" "$unpacked/$sound" || fail "the zip's $sound is not the program's"
done
cmp -s "$resources/films.txt" "$unpacked/video.txt" || fail "the zip's list is not the starter list"
readme=$unpacked/LISEZMOI.txt
expect_equal "LISEZMOI.txt's first bytes (a UTF-8 byte order mark)" "ef bb bf" \
    "$(head -c 3 "$readme" | od -An -tx1 | sed 's/^ //')"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "LISEZMOI.txt is not UTF-8"
lines=$(tr -cd '\n' <"$readme" | wc -c)
((lines > 5)) || fail "LISEZMOI.txt has $lines lines"
expect_equal "LISEZMOI.txt's lines ending in CR LF" "$lines" "$(grep -c $'\r$' "$readme")"
expect_equal "CRs in LISEZMOI.txt outside line ends" 0 "$(sed 's/\r$//' "$readme" | tr -cd '\r' |
    wc -c)"
grep -qF "HKEY_CURRENT_USER\\$ZAPOTINE_SETTINGS_KEY" "$readme" ||
    fail "LISEZMOI.txt does not name the registry key HKEY_CURRENT_USER\\$ZAPOTINE_SETTINGS_KEY"
grep -q "zapotine.exe" "$readme" || fail "LISEZMOI.txt does not say how to start the program"

echo "--- 2. unpacked into an empty folder of a fresh prefix and started from there"
zapotine_wine_stop
rm -rf "$WINEPREFIX"
zapotine_wine_prefix
zapotine_xvfb_start
zapotine_sound_start
zapotine_wine_warm || true
# Creating nothing in the Linux user's home.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

folder=$WINEPREFIX/drive_c/Outils/Zapotine
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
recording=$work/recording.raw
wine_path() { echo "Z:${1//\//\\}"; }
# One start from the folder, as a double click does (the folder is the current one): the title
# typed, the sounds heard, the program closed. Sets heard; returns 1 when the program typed no
# title.
start_once() {
    zapotine_record_start "$recording"
    (cd "$folder" && exec "$WINELOADER" zapotine.exe </dev/null >/dev/null 2>&1) &
    local started=$! title status
    if ! title=$("$WINELOADER" "$snapshot" --out="$work/portable.bmp" --print-title \
        --keep-open </dev/null | tr -d '\r'); then
        fail "the program did not type a title"
        kill "$started" 2>/dev/null || true
        wait "$started" 2>/dev/null || true
        zapotine_record_stop
        return 1
    fi
    iconv -f WINDOWS-1252 -t UTF-8 "$resources/films.txt" | tr -d '\r' | grep -qxF -- "$title" ||
        fail "the title typed is not from the list beside the program: '$title'"
    # The closing sound, 1.2 s, starts as the title is finished; the typing one, 1.8 s, with the
    # first letter, or at start-up once the sound output is ready, which under Wine can be after
    # the title is typed out.
    sleep 5
    zapotine_record_stop
    heard=$("$WINELOADER" "$sounds_heard" "$(wine_path "$recording")" \
        "$(wine_path "$resources/Dactylo.wav")" "$(wine_path "$resources/caisse.wav")" \
        </dev/null 2>&1 | tr -d '\r')
    # Closes the window.
    "$WINELOADER" "$snapshot" --out="$work/portable.bmp" </dev/null >/dev/null 2>&1 ||
        fail "the program's window went away"
    status=0
    wait "$started" || status=$?
    expect_equal "exit code of the program" 0 "$status"
}

# Both sounds whole, and nothing else. A machine too busy to play them steadily breaks them up:
# the recording then shows it, as sounds that paused on the way (dropouts), and pieces of no
# known sound may come with them. Such a start proves nothing and the program starts again; after
# three such starts the test is skipped with what it heard. Pieces of no known sound without any
# dropout (a sound garbled), silence, or a sound missing fail at once.
verdict=garbled
for attempt in 1 2 3; do
    start_once || break
    echo "start $attempt:"
    echo "$heard"
    # The fifth field: the seconds a sound paused for.
    if grep -q '^heard unknown' <<<"$heard" &&
        awk '$1 == "heard" && $5 > 0 { found = 1 } END { exit !found }' <<<"$heard"; then
        continue
    fi
    expect_equal "unknown sounds heard" 0 "$(grep -c '^heard unknown' <<<"$heard")"
    grep -q '^heard Dactylo.wav whole ' <<<"$heard" || fail "the typing sound was not heard whole"
    expect_equal "closing sounds heard whole" 1 "$(grep -c '^heard caisse.wav whole ' <<<"$heard")"
    verdict=judged
    break
done
if [[ $verdict == garbled ]] && ((failures == 0)); then
    grep -q '^heard Dactylo.wav' <<<"$heard" || fail "the typing sound was never heard"
fi
remembered=$("$WINELOADER" reg query "HKCU\\$ZAPOTINE_SETTINGS_KEY" /v \
    "$ZAPOTINE_DATA_FILE_VALUE" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$ZAPOTINE_DATA_FILE_VALUE *REG_SZ *//p")
expect_equal "remembered data file" video.txt "$remembered"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
if [[ $verdict == garbled ]]; then
    echo "Inconclusive: the sounds came broken up by dropouts in three starts (a busy machine)"
    exit 77
fi
echo "All portable zip checks passed"

#!/usr/bin/env bash
# "Vu !" through links made on the Linux side, where Wine shows them as plain files: a symbolic
# link (docs/films.txt -> ../sync/films.txt) whose target must get the new bytes, the link staying
# a link, and a hard link (hard/films.txt, also hard/autre.txt) that must be refused, both names
# keeping the same file. Usage: links-test.sh EMULATOR WIN_TESTS_EXE WORK_FOLDER
set -euo pipefail

emulator=$1
exe=$2
work=$3

rm -rf "$work"
mkdir -p "$work/sync" "$work/docs" "$work/hard"
printf 'Alien\r\nBrazil\r\nCl\xe9o\r\n' >"$work/sync/films.txt"
ln -s ../sync/films.txt "$work/docs/films.txt"
printf 'Alien\r\nBrazil\r\nCl\xe9o\r\n' >"$work/hard/films.txt"
ln "$work/hard/films.txt" "$work/hard/autre.txt"

# Said as ctest says a command, so that scripts/test.sh does not count the cases left out by the
# filter as skipped.
filter="-tc=Links made by the shell"
printf 'Command: "%s" "%s"\n' "$exe" "$filter"
ZAPOTINE_LINKS_FOLDER="Z:${work//\//\\}" "$emulator" "$exe" "$filter"

failed=0
check() {
    if ! eval "$1"; then
        echo "links-test: not so: $1" >&2
        failed=1
    fi
}
check '[[ -L "$work/docs/films.txt" ]]'
check '[[ "$(readlink "$work/docs/films.txt")" == ../sync/films.txt ]]'
check '[[ "$(cat "$work/sync/films.txt")" == "$(printf "Brazil\r\nCl\xe9o\r\n")" ]]'
check '[[ "$(ls "$work/sync")" == films.txt ]]'
check '[[ "$(ls "$work/docs" | tr "\n" "|")" == "films - déjà vus.txt|films.txt|" ]]'
check '[[ "$work/hard/films.txt" -ef "$work/hard/autre.txt" ]]'
check '[[ "$(cat "$work/hard/films.txt")" == "$(printf "Alien\r\nBrazil\r\nCl\xe9o\r\n")" ]]'
check '[[ "$(ls "$work/hard" | tr "\n" "|")" == "autre.txt|films.txt|" ]]'
exit "$failed"

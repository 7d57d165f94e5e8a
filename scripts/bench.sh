#!/usr/bin/env bash
# Measures Zapotine and prints Markdown tables (see bench/README.md).
#   scripts/bench.sh [LARGEST]     loading a data file: builds the optimised native program and
#                                  measures 10^3 to 10^LARGEST lines (3 to 7; default 7)
#   scripts/bench.sh exports [RUNS]
#                                  a watchlist export of 10^6 films against the plain file of
#                                  the same titles (processor time, memory), an IMDb export of
#                                  10^6 films with every column against its own bytes read as a
#                                  plain file, "Ce soir" on its films (a change of the choice, a
#                                  draw within one), and the rounds' draw among 10^7 entries; RUNS
#                                  rounds in turn (default 21)
#   scripts/bench.sh seen [RUNS]   "Vu !" on a file of 10^6 titles beside cp of the same file on
#                                  the same disk (processor time of the steps, peak memory
#                                  added); RUNS rounds in turn (default 11)
#   scripts/bench.sh together [RUNS]
#                                  "À deux": the films of a list of 10^5 also in another of 10^5,
#                                  for names of four shapes; RUNS runs each (default 21)
#   scripts/bench.sh startup [N [NAME=PROGRAM.exe ...]]
#                                  start-up under Wine: builds the x86_64 program, launches it
#                                  with its sounds on and off, any other programs named and a bare
#                                  window in turn, N times each (default 21)
# Generated files live in a temporary folder that is removed on exit.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

# From launch to the first text in the main window's label: zapotine.exe, starting on a small
# data file it remembers, with its sounds on and switched off (zapotine-sans-sons: no sound
# device opened, no sounds' thread), against a bare window of the same frame whose label gets its
# text as soon as it is shown. They take turns, after warm-up rounds, on a private Xvfb with a warm
# wineserver, in a Wine prefix of their own (build/bench-wineprefix, or
# ZAPOTINE_BENCH_WINEPREFIX), so the tests' prefix keeps its remembered data file.
startup_bench() {
    local runs=${1:-21}
    shift || true
    if ((runs < 15)); then
        echo "bench.sh startup: at least 15 launches each make a median worth comparing" >&2
        return 2
    fi
    cmake --preset win64 >/dev/null
    cmake --build --preset win64 --target zapotine zapotine_startup_timer zapotine_bare_window \
        >/dev/null
    local build=$repo/build/win64
    # ZAPOTINE_SETTINGS_KEY and ZAPOTINE_DATA_FILE_VALUE: where the program remembers its data
    # file.
    # shellcheck source=/dev/null
    source "$build/settings-location.sh"
    local program=$build/ui/zapotine.exe
    local timer=$build/bench/startup/zapotine_startup_timer.exe
    local floor=$build/bench/startup/zapotine_bare_window.exe

    # Wine maps drive Z: onto the Unix root.
    windows_path() { local path=${1//\//\\}; echo "Z:$path"; }

    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/zapotine-startup.XXXXXX")
    # shellcheck disable=SC2064  # expand now: $work is local
    trap "rm -rf '$work'" EXIT
    # A few titles, none empty: the first letter shows on the first tick.
    printf '%s\r\n' "Le Mépris" "La Jetée" "Playtime" "Les Vacances de M. Hulot" "Pierrot le fou" |
        iconv -f UTF-8 -t CP1252 >"$work/films.txt"
    # More programs to compare, NAME=PROGRAM.exe (a build of another version, say).
    local others=() other
    for other; do others+=("${other%%=*}=$(windows_path "$(realpath "${other#*=}")")"); done
    local load_before
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)

    # Inside Wine's environment: remember the data file, then run the timer ($1: the settings
    # key, $2: the value, $3: the data file).
    # shellcheck disable=SC2016  # expanded by that inner shell
    local inside='"$WINELOADER" reg add "HKCU\\$1" /v "$2" /t REG_SZ /d "$3" /f \
            </dev/null >/dev/null 2>&1 && shift 3 && exec "$WINELOADER" "$@"'
    # with-wine.sh starts an Xvfb only when there is no DISPLAY: always a private one here, so
    # no window manager or compositor of the user's weighs on the figures.
    ZAPOTINE_WINEPREFIX=${ZAPOTINE_BENCH_WINEPREFIX:-$repo/build/bench-wineprefix} \
        env -u DISPLAY scripts/with-wine.sh bash -c "$inside" bash \
        "$ZAPOTINE_SETTINGS_KEY" "$ZAPOTINE_DATA_FILE_VALUE" "$(windows_path "$work/films.txt")" "$(windows_path "$timer")" --runs="$runs" \
        --sounds-off=zapotine-sans-sons zapotine="$(windows_path "$program")" \
        zapotine-sans-sons="$(windows_path "$program")" "${others[@]}" floor="$(windows_path "$floor")" \
        </dev/null \
        >"$work/launches.txt" 2>"$work/errors.txt" || {
        # Only the timer's own messages: the programs' Wine messages (no sound card) are noise.
        grep -a 'startup timer' "$work/errors.txt" >&2 || cat "$work/errors.txt" >&2
        return 1
    }
    tr -d '\r' <"$work/launches.txt" >"$work/launches.lf"

    echo "## Start-up under Wine: launch to the first text in the label, $runs launches each"
    echo
    echo "- $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
        "$(uname -sr), $(/usr/lib/wine/wine64 --version)"
    echo "- load average before the run: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    # Each program's median against the floor's, and the median of the ratios of launches made
    # in the same round, which a slow spell of the machine touches less.
    # "Seen within": how long before the timer saw the text it had last looked and seen none.
    echo "| program | median ms | min ms | max ms | launches | ÷ floor (medians) | ÷ floor (median of rounds) | seen within, median / max ms |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|"
    awk '
        $1 == "launch" && $3 >= 0 { ms[$2, $3] = $4; within[$2, $3] = $5 }
        $1 == "summary" { name[++n] = $2; median[$2] = $4; least[$2] = $6; most[$2] = $8; count[$2] = $10 }
        # The median of values[1..k], sorted in place (insertion sort: mawk has no asort).
        function middle(values, k,    i, j, v) {
            for (i = 2; i <= k; i++) {
                v = values[i]
                for (j = i - 1; j >= 1 && values[j] > v; j--) values[j + 1] = values[j]
                values[j + 1] = v
            }
            return k % 2 ? values[(k + 1) / 2] : (values[k / 2] + values[k / 2 + 1]) / 2
        }
        END {
            for (i = 1; i <= n; i++) {
                p = name[i]; k = 0; split("", ratios); split("", gaps)
                for (r = 0; r < count[p]; r++) {
                    ratios[++k] = ms[p, r] / ms["floor", r]
                    gaps[k] = within[p, r]
                }
                printf "| %s | %s | %s | %s | %s | %.2f | %.2f | %.1f / %.1f |\n", p, median[p],
                    least[p], most[p], count[p], median[p] / median["floor"], middle(ratios, k),
                    middle(gaps, k), gaps[k]
            }
        }' "$work/launches.lf"
    echo
    local zapotine_ms floor_ms ratio
    zapotine_ms=$(awk '$1 == "summary" && $2 == "zapotine" { print $4 }' "$work/launches.lf")
    floor_ms=$(awk '$1 == "summary" && $2 == "floor" { print $4 }' "$work/launches.lf")
    ratio=$(awk -v a="$zapotine_ms" -v b="$floor_ms" 'BEGIN { printf "%.2f", a / b }')
    local verdict=MISSED
    awk -v r="$ratio" 'BEGIN { exit !(r <= 1.15) }' && verdict=met
    echo "| target | measured | verdict |"
    echo "|---|---|---|"
    echo "| first letter ≤ 1.15 × the bare window's text | $zapotine_ms / $floor_ms ms = ${ratio} × | $verdict |"
    # Sounds off against sounds on, launch by launch in the same rounds.
    local off_ratio off_verdict=MISSED
    off_ratio=$(awk '$1 == "launch" && $3 >= 0 { ms[$2, $3] = $4; if ($3 + 1 > n) n = $3 + 1 }
        END { for (r = 0; r < n; r++) print ms["zapotine-sans-sons", r] / ms["zapotine", r] }' \
        "$work/launches.lf" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
    awk -v r="$off_ratio" 'BEGIN { exit !(r <= 1.00) }' && off_verdict=met
    echo "| sounds off no slower than on (median of rounds) | ${off_ratio} × | $off_verdict |"
    local size size_verdict=MISSED
    size=$(stat -c %s "$program")
    ((size <= 300000)) && size_verdict=met
    echo "| zapotine.exe (x86_64) ≤ 300 KB | $size bytes | $size_verdict |"
    echo
    echo "First letters seen: $(awk '$1 == "launch" && $2 == "zapotine" && $3 >= 0 { printf "%s ", substr($0, index($0, "\"")) }' \
        "$work/launches.lf")"
}

# A watchlist export of 1,000,000 films loaded against the plain file of the same titles, and the
# same export's bytes read as a plain file (its LFs made CRs, its header spoilt): what reading that
# many bytes costs whatever they hold. Each round loads the three in turn; the figures are the
# system's accounting of each whole process (`zapotine_bench time`). Then the rounds' draws.
# Sets export_ratio, export_beyond and draw_us for the targets table.
exports_bench() {
    local runs=$1
    local export=$work/export.csv plain=$work/plain.txt raw=$work/export-as-plain.txt
    local imdb=$work/imdb.csv imdbraw=$work/imdb-as-plain.txt
    "$bench" export 1000000 "$export" "$plain"
    { printf 'X'; tr '\n' '\r' <"$export"; } >"$raw"
    # Every column IMDb writes; its bytes as a plain file: one line a row, no header to match.
    "$bench" imdb 1000000 "$imdb"
    { printf 'X'; tr '\n' '\r' <"$imdb"; } >"$imdbraw"
    local imdb_bytes
    imdb_bytes=$(stat -c %s "$imdb")
    local export_bytes plain_bytes
    export_bytes=$(stat -c %s "$export")
    plain_bytes=$(stat -c %s "$plain")
    printf 'Alien' >"$work/one.txt"
    local round file
    : >"$work/exports.txt"
    for ((round = 0; round <= runs; round++)); do
        for file in export plain raw one imdb imdbraw; do
            local path=$export
            [[ $file == plain ]] && path=$plain
            [[ $file == raw ]] && path=$raw
            [[ $file == one ]] && path=$work/one.txt
            [[ $file == imdb ]] && path=$imdb
            [[ $file == imdbraw ]] && path=$imdbraw
            # Round 0 warms the page cache and is not counted.
            "$bench" time "$bench" load "$path" |
                awk -v r="$round" -v f="$file" '{ print r, f, $1, $2 }' >>"$work/exports.txt"
        done
    done
    # The median of a figure of one file over the counted rounds, and of the ratio of two files'
    # figures round by round.
    median_of() {
        awk -v f="$1" -v k="$2" '$1 > 0 && $2 == f && $3 == k { print $4 }' "$work/exports.txt" |
            sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
    }
    round_ratio() {
        awk -v a="$1" -v b="$2" -v k="$3" '$1 > 0 && $3 == k { x[$1, $2] = $4; if ($1 > n) n = $1 }
            END { for (r = 1; r <= n; r++) print x[r, a] / x[r, b] }' "$work/exports.txt" |
            sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
    }
    local export_cpu plain_cpu raw_cpu export_wall plain_wall raw_wall
    # plain_beyond and export_beyond are read by exports_targets.
    export_cpu=$(median_of export cpu_ms) plain_cpu=$(median_of plain cpu_ms) raw_cpu=$(median_of raw cpu_ms)
    export_wall=$(median_of export wall_ms) plain_wall=$(median_of plain wall_ms) raw_wall=$(median_of raw wall_ms)
    export_ratio=$(awk -v a="$export_cpu" -v b="$plain_cpu" 'BEGIN { printf "%.2f", a / b }')
    local raw_ratio
    raw_ratio=$(awk -v a="$raw_cpu" -v b="$plain_cpu" 'BEGIN { printf "%.2f", a / b }')

    echo "## Watchlist export against the plain file of the same titles: 1,000,000 films, $runs rounds in turn"
    echo
    echo "- load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| \`zapotine_bench load\` of | bytes | processor ms (median) | wall ms (median) | processor ÷ plain (medians) | processor ÷ plain (median of rounds) |"
    echo "|---|---:|---:|---:|---:|---:|"
    echo "| the export | $export_bytes | $export_cpu | $export_wall | $export_ratio | $(round_ratio export plain cpu_ms) |"
    echo "| the plain file | $plain_bytes | $plain_cpu | $plain_wall | 1 | 1 |"
    echo "| the export's bytes read as a plain file | $((export_bytes + 1)) | $raw_cpu | $raw_wall | $raw_ratio | $(round_ratio raw plain cpu_ms) |"
    echo
    # Peak resident size, less a one-title load, beyond the file's size, over the titles.
    local one_kib export_kib plain_kib
    one_kib=$(median_of one peak_kib) export_kib=$(median_of export peak_kib) plain_kib=$(median_of plain peak_kib)
    export_beyond=$(awk -v p="$export_kib" -v b="$one_kib" -v f="$export_bytes" \
        'BEGIN { printf "%.1f", ((p - b) * 1024 - f) / 1000000 }')
    plain_beyond=$(awk -v p="$plain_kib" -v b="$one_kib" -v f="$plain_bytes" \
        'BEGIN { printf "%.1f", ((p - b) * 1024 - f) / 1000000 }')
    echo "Peak resident size: the export $export_kib KiB, the plain file $plain_kib KiB, a one-title"
    echo "file $one_kib KiB; beyond the file's size: the export $export_beyond, the plain file"
    echo "$plain_beyond bytes a title."
    echo
    rm -f "$export" "$plain" "$raw"

    local imdb_cpu imdbraw_cpu imdb_wall imdbraw_wall imdb_kib imdbraw_kib
    imdb_cpu=$(median_of imdb cpu_ms) imdbraw_cpu=$(median_of imdbraw cpu_ms)
    imdb_wall=$(median_of imdb wall_ms) imdbraw_wall=$(median_of imdbraw wall_ms)
    imdb_kib=$(median_of imdb peak_kib) imdbraw_kib=$(median_of imdbraw peak_kib)
    imdb_ratio=$(awk -v a="$imdb_cpu" -v b="$imdbraw_cpu" 'BEGIN { printf "%.2f", a / b }')
    imdb_round_ratio=$(round_ratio imdb imdbraw cpu_ms)
    # Beyond the file and a one-title load, less the 4 MiB allowed, over the films.
    imdb_beyond=$(awk -v p="$imdb_kib" -v b="$one_kib" -v f="$imdb_bytes" \
        'BEGIN { printf "%.1f", ((p - b) * 1024 - f - 4 * 1048576) / 1000000 }')
    echo "## An IMDb export with every column against its own bytes read as a plain file: 1,000,000 films, $runs rounds in turn"
    echo
    echo "| \`zapotine_bench load\` of | bytes | processor ms (median) | wall ms (median) | peak KiB (median) | processor ÷ its bytes as plain (medians) | (median of rounds) |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    echo "| the IMDb export, its facts read | $imdb_bytes | $imdb_cpu | $imdb_wall | $imdb_kib | $imdb_ratio | $imdb_round_ratio |"
    echo "| its bytes read as a plain file | $((imdb_bytes + 1)) | $imdbraw_cpu | $imdbraw_wall | $imdbraw_kib | 1 | 1 |"
    echo
    echo "Peak beyond the file, a one-title load and 4 MiB: $imdb_beyond bytes a film."
    echo
    local choice
    choice=$("$bench" choice "$imdb" 21)
    change_ms=$(field "$choice" change_median_ms)
    within_us=$(field "$choice" mean_draw_within_us)
    echo "## Ce soir on the IMDb export's 1,000,000 films"
    echo
    echo "| change of the choice, median of 21 ms | slowest ms | the menu's offer ms | mean draw within \"2 h ou moins\" ($(field "$choice" kept_within) films) µs |"
    echo "|---:|---:|---:|---:|"
    echo "| $change_ms | $(field "$choice" change_slowest_ms) | $(field "$choice" offer_ms) | $within_us |"
    echo
    rm -f "$imdb" "$imdbraw"

    local rounds
    rounds=$("$bench" rounds 10000000 1000000)
    draw_us=$(field "$rounds" mean_draw_us)
    echo "## Rounds: draws among 10^7 entries"
    echo
    echo "| first draw µs | mean of the next $(field "$rounds" draws) µs | slowest µs |"
    echo "|---:|---:|---:|"
    echo "| $(field "$rounds" first_draw_us) | $draw_us | $(field "$rounds" slowest_draw_us) |"
    echo
}

exports_targets() {
    echo "| export load ≤ 2 × the plain file's (processor time, 10^6 films) | ${export_ratio} × | $(verdict "$(awk -v r="$export_ratio" 'BEGIN { print (r <= 2) }')") |"
    # An export keeps each film's facts beside its title's offset: 8 bytes more than a plain list.
    echo "| export peak ≤ file + 16 B/title (10^6 films) | file + ${export_beyond} B/title | $(verdict "$(awk -v x="$export_beyond" 'BEGIN { print (x <= 16) }')") |"
    echo "| IMDb export with every column ≤ 1.5 × its bytes as a plain file (processor, median of rounds) | ${imdb_round_ratio} × | $(verdict "$(awk -v r="$imdb_round_ratio" 'BEGIN { print (r <= 1.5) }')") |"
    echo "| IMDb export peak ≤ file + 16 B/film + 4 MiB | file + 4 MiB + ${imdb_beyond} B/film | $(verdict "$(awk -v x="$imdb_beyond" 'BEGIN { print (x <= 16) }')") |"
    echo "| plain file peak ≤ file + 8 B/title + 4 MiB | file + ${plain_beyond} B/title | $(verdict "$(awk -v x="$plain_beyond" 'BEGIN { print (x <= 8 + 4.2) }')") |"
    echo "| Ce soir: a change of the choice on 10^6 films < 10 ms (median) | ${change_ms} ms | $(verdict "$(awk -v x="$change_ms" 'BEGIN { print (x < 10) }')") |"
    echo "| Ce soir: a draw within a choice < 1 µs (mean) | ${within_us} µs | $(verdict "$(awk -v x="$within_us" 'BEGIN { print (x < 1) }')") |"
    echo "| mean draw among 10^7 entries < 1 µs | ${draw_us} µs | $(verdict "$(awk -v x="$draw_us" 'BEGIN { print (x < 1) }')") |"
}

# "À deux": a plain list of 100,000 titles against a Letterboxd export of as many, about half of
# them the list's films written another way (without accents, in capitals, other punctuation, a
# few a year later), in process (`zapotine_bench together`: the export's index made, then each
# film of the list looked up in it), for four shapes of names. Sets together_ms for the targets.
together_bench() {
    local runs=$1 shape out
    echo "## \"À deux\": 100,000 films against 100,000, $runs runs each"
    echo
    echo "| names | films in common | whole ms (median) | least ms | most ms | the export's index ms (median) | the list looked up ms (median) |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    for shape in films scripts one-name no-name; do
        "$bench" pair 100000 "$shape" "$work/together.txt" "$work/together.csv"
        out=$("$bench" together "$work/together.txt" "$work/together.csv" "$runs")
        [[ $shape == films ]] && together_ms=$(field "$out" median_ms)
        local what
        case $shape in
            films) what="French titles" ;;
            scripts) what="other scripts: every letter through the tables" ;;
            one-name) what="one name, \"Hamlet\", in every year" ;;
            no-name) what="no letter in any name" ;;
        esac
        echo "| $what | $(field "$out" common) | $(field "$out" median_ms) | $(field "$out" min_ms)" \
            "| $(field "$out" max_ms) | $(field "$out" index_median_ms) | $(field "$out" match_median_ms) |"
    done
    echo
    rm -f "$work/together.txt" "$work/together.csv"
}

together_targets() {
    echo "| \"À deux\": 10^5 films against 10^5 < 100 ms (median) | ${together_ms} ms | $(verdict "$(awk -v x="$together_ms" 'BEGIN { print (x < 100) }')") |"
}

if [[ ${1:-} == startup ]]; then
    shift
    startup_bench "$@"
    exit
fi

mode=loads
if [[ ${1:-} == exports ]]; then
    mode=exports
    runs=${2:-21}
elif [[ ${1:-} == seen ]]; then
    mode=seen
    runs=${2:-11}
elif [[ ${1:-} == together ]]; then
    mode=together
    runs=${2:-21}
else
    largest=${1:-7}
    runs=${ZAPOTINE_BENCH_RUNS:-20}
fi

cmake --preset native-release >/dev/null
cmake --build --preset native-release >/dev/null
bench=$repo/build/native-release/bench/zapotine_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/zapotine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median wall times, in milliseconds, of several commands run in turn ($runs rounds of one run
# each, after one warm-up round): taking turns keeps the figures comparable when the machine's
# speed drifts. Each argument is one command line; prints one median per line, in order.
medians_ms() {
    local -a times=() cmd
    local i c start end
    for c in "$@"; do read -ra cmd <<<"$c"; "${cmd[@]}" >/dev/null; done
    for ((i = 0; i < runs; i++)); do
        for ((c = 1; c <= $#; c++)); do
            read -ra cmd <<<"${!c}"
            start=$EPOCHREALTIME
            "${cmd[@]}" >/dev/null
            end=$EPOCHREALTIME
            times[c]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }') "
        done
    done
    for ((c = 1; c <= $#; c++)); do
        tr ' ' '\n' <<<"${times[c]}" | grep . | sort -g |
            awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
    done
}

# The value of one "key value" line of `zapotine_bench measure`.
field() { awk -v k="$2" '$1 == k { print $2 }' <<<"$1"; }
verdict() { if [[ $1 == 1 ]]; then echo "met"; else echo "MISSED"; fi; }

echo "## Machine"
echo
echo "- $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "- $(uname -sr), $(g++ --version | head -n 1)"
echo
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

if [[ $mode == seen ]]; then
    "$bench" generate 1000000 "$work/films.txt"
    seen=$("$bench" seen "$work/films.txt" "$runs")
    echo "## \"Vu !\" on 1,000,000 titles ($(field "$seen" file_bytes) bytes), medians of $runs rounds"
    echo
    echo "Each round: a fresh copy of the file loaded, \"Vu !\" on its middle title (compare the file"
    echo "with the list, find the entry, append and flush the list of films seen, write and flush the"
    echo "new file, swap it in, take the entry out of the list), then \`cp\` of the same file on the"
    echo "same disk, then \`dd conv=fsync\` of it (a copy flushed to disk, as \"Vu !\" flushes)."
    echo
    echo "| figure | value |"
    echo "|---|---:|"
    echo "| \"Vu !\" ms | $(field "$seen" seen_ms) |"
    echo "| \`cp\` ms | $(field "$seen" cp_ms) |"
    echo "| ratio, median of the rounds | $(field "$seen" ratio_median) |"
    echo "| \`dd conv=fsync\` ms | $(field "$seen" fsync_copy_ms) |"
    echo "| \"Vu !\" ÷ \`dd conv=fsync\`, median of the rounds | $(field "$seen" ratio_to_fsync_copy_median) |"
    echo "| of \"Vu !\": reading (the comparison with the list) ms | $(field "$seen" read_ms) |"
    echo "| of \"Vu !\": the list of films seen appended and flushed ms | $(field "$seen" append_ms) |"
    echo "| of \"Vu !\": the new file written ms | $(field "$seen" write_ms) |"
    echo "| of \"Vu !\": the new file flushed ms | $(field "$seen" flush_ms) |"
    echo "| of \"Vu !\": the swap ms | $(field "$seen" swap_ms) |"
    echo "| of \"Vu !\": the program's own work, between the file calls ms | $(field "$seen" own_work_ms) |"
    echo "| peak memory added, bytes | $(field "$seen" peak_growth_bytes) |"
    echo "| peak memory added ÷ file size | $(field "$seen" peak_growth_of_file) |"
    echo
    echo "## Targets"
    echo
    echo "| target | measured | verdict |"
    echo "|---|---|---|"
    ratio=$(field "$seen" ratio_median)
    growth=$(field "$seen" peak_growth_of_file)
    echo "| \"Vu !\" within 1.5 × \`cp\` | $ratio | $(verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5) }')") |"
    echo "| extra memory ≤ the file's size | $growth × | $(verdict "$(awk -v g="$growth" 'BEGIN { print (g <= 1.0) }')") |"
    echo
    echo "- load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit
fi

if [[ $mode == together ]]; then
    together_bench "$runs"
    echo "## Targets"
    echo
    echo "| target | measured | verdict |"
    echo "|---|---|---|"
    together_targets
    echo
    echo "- load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit
fi

if [[ $mode == exports ]]; then
    exports_bench "$runs"
    echo "## Targets"
    echo
    echo "| target | measured | verdict |"
    echo "|---|---|---|"
    exports_targets
    exit
fi

million=$work/million.txt
"$bench" generate 1000000 "$million"
million_bytes=$(stat -c %s "$million")

echo "## Whole process on 1,000,000 lines ($million_bytes bytes), medians of $runs runs in turn"
echo
echo "| command | median ms |"
echo "|---|---:|"
mapfile -t medians < <(medians_ms "$bench load $million" "wc -l $million" "shuf -n 1 $million")
load_ms=${medians[0]} wc_ms=${medians[1]} shuf_ms=${medians[2]}
echo "| \`zapotine_bench load\` | $load_ms |"
echo "| \`wc -l\` | $wc_ms |"
echo "| \`shuf -n 1\` | $shuf_ms |"
echo
if command -v hyperfine >/dev/null; then
    echo "hyperfine, same file:"
    echo
    hyperfine -N --warmup 3 --runs "$runs" --style none \
        --export-markdown "$work/hyperfine.md" \
        "$bench load $million" "wc -l $million" "shuf -n 1 $million" >/dev/null 2>&1
    sed "s|$work/||g; s|$bench|zapotine_bench|g" "$work/hyperfine.md"
    echo
fi
peak_kb=$(/usr/bin/time -f %M "$bench" load "$million" 2>&1 >/dev/null | tail -n 1)
printf 'Alien' >"$work/one.txt"
baseline_kb=$(/usr/bin/time -f %M "$bench" load "$work/one.txt" 2>&1 >/dev/null | tail -n 1)
beyond_file=$(awk -v p="$peak_kb" -v b="$baseline_kb" -v f="$million_bytes" \
    'BEGIN { printf "%.1f", ((p - b) * 1024 - f) / 1000000 }')
echo "Peak resident size of \`zapotine_bench load\` (whole process): $peak_kb KiB; of the same"
echo "program loading a one-title file: $baseline_kb KiB; the load's growth beyond the file's size:"
echo "$beyond_file bytes per title."
echo
rm -f "$million"

# The UTF-8 check runs on a file without a byte order mark only: the same titles with and without
# the mark differ by the check alone (and three bytes).
utf8=$work/utf8.txt
utf8_mark=$work/utf8-mark.txt
"$bench" generate 1000000 "$utf8" utf-8
"$bench" generate 1000000 "$utf8_mark" utf-8-bom
mapfile -t medians < <(medians_ms "$bench load $utf8" "$bench load $utf8_mark")
check_share=$(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "%.1f", (a - b) / a * 100 }')
check_ms=$(field "$("$bench" measure "$utf8" 5)" utf8_check_ms)
echo "## The UTF-8 check, 1,000,000 lines of UTF-8 ($(stat -c %s "$utf8") bytes)"
echo
echo "| command | median ms |"
echo "|---|---:|"
echo "| \`zapotine_bench load\`, no mark (checked) | ${medians[0]} |"
echo "| \`zapotine_bench load\`, with the mark (not checked) | ${medians[1]} |"
echo
echo "The check's share of the whole load: $check_share %; the check alone, in process: $check_ms ms."
echo
rm -f "$utf8" "$utf8_mark"

exports_bench "$runs"

together_bench "$runs"

echo "## In-process figures by size (read: best of 5, 3 at 10^7)"
echo
echo "| lines | file MB | read ms | ns/entry | MB/s | M entries/s | peak growth B/entry | beyond file B/entry | TitleText(first) µs | TitleText(middle) µs | TitleText(last) µs | free µs |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
declare -A per_entry beyond pick_first pick_last
for ((e = 3; e <= largest; e++)); do
    lines=$((10 ** e))
    file=$work/lines-$lines.txt
    "$bench" generate "$lines" "$file"
    repeats=5
    ((e >= 7)) && repeats=3
    out=$("$bench" measure "$file" "$repeats")
    rm -f "$file"
    per_entry[$e]=$(field "$out" read_ns_per_entry)
    beyond[$e]=$(field "$out" peak_beyond_file_per_entry)
    pick_first[$e]=$(field "$out" pick_first_us)
    pick_last[$e]=$(field "$out" pick_last_us)
    mb=$(awk -v b="$(field "$out" file_bytes)" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo "| $lines | $mb | $(field "$out" read_ms) | ${per_entry[$e]} | $(field "$out" read_mb_s)" \
        "| $(field "$out" read_mentries_s) | $(field "$out" peak_growth_per_entry) | ${beyond[$e]}" \
        "| ${pick_first[$e]} | $(field "$out" pick_middle_us)" \
        "| ${pick_last[$e]} | $(field "$out" free_us) |"
done
echo

echo "## Reload loop: 1,000 reloads of a changing file (25,000 to 50,000 lines)"
echo
echo "| reload | resident KiB | peak KiB | entries |"
echo "|---:|---:|---:|---:|"
"$bench" reload "$work/reload.txt" 1000 100 50000 | awk 'NR > 1 { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }'
echo

echo "## Targets"
echo
echo "| target | measured | verdict |"
echo "|---|---|---|"
ratio=$(awk -v a="$load_ms" -v b="$wc_ms" 'BEGIN { printf "%.2f", a / b }')
echo "| load ≤ 3 × \`wc -l\` (10^6 lines) | ${ratio} × | $(verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 3) }')") |"
shuf_ratio=$(awk -v a="$load_ms" -v b="$shuf_ms" 'BEGIN { printf "%.2f", a / b }')
echo "| load ≤ 0.5 × \`shuf -n 1\` (10^6 lines) | ${shuf_ratio} × | $(verdict "$(awk -v r="$shuf_ratio" 'BEGIN { print (r <= 0.5) }')") |"
# "A fixed few MiB": 4 MiB beyond the file and 8 bytes a title, spread over 10^6 titles.
echo "| peak ≤ file + 8 B/title + a few MiB (10^6 lines) | file + ${beyond_file} B/title | $(verdict "$(awk -v x="$beyond_file" 'BEGIN { print (x <= 8 + 4.2) }')") |"
echo "| UTF-8 check ≤ 10 % of the load | ${check_share} % | $(verdict "$(awk -v x="$check_share" 'BEGIN { print (x <= 10) }')") |"
exports_targets
together_targets
if ((largest >= 5)); then
    # Below 10^5 lines fixed costs (first blocks, buffers) dominate the cost per entry.
    growth=$(awk -v a="${per_entry[5]}" -v b="${per_entry[$largest]}" 'BEGIN { printf "%.2f", b / a }')
    echo "| linear: ns/entry at 10^$largest within 1.5 × of 10^5 | ${growth} × | $(verdict "$(awk -v g="$growth" 'BEGIN { print (g <= 1.5) }')") |"
    pick_gap=$(awk -v a="${pick_first[$largest]}" -v b="${pick_last[$largest]}" 'BEGIN { printf "%.3f", b - a }')
    echo "| TitleText(last) − TitleText(first) ≤ 1 µs at 10^$largest | ${pick_gap} µs | $(verdict "$(awk -v g="$pick_gap" 'BEGIN { print (g <= 1) }')") |"
fi

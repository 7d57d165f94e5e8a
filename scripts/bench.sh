#!/usr/bin/env bash
# Builds the optimised native program and measures what loading a data file costs, printing
# Markdown tables. Usage: scripts/bench.sh [largest power of ten of lines, 3 to 7; default 7]
# Generated files live in a temporary folder that is removed on exit.
set -euo pipefail

largest=${1:-7}
runs=${ZAPOTINE_BENCH_RUNS:-20}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

cmake --preset native-release >/dev/null
cmake --build --preset native-release >/dev/null
bench=$repo/build/native-release/bench/zapotine_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/zapotine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Median wall time of a command over $runs runs, in milliseconds (after one warm-up run).
median_ms() {
    local times=() start end i
    "$@" >/dev/null
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null
        end=$EPOCHREALTIME
        times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }')")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# The value of one "key value" line of `zapotine_bench measure`.
field() { awk -v k="$2" '$1 == k { print $2 }' <<<"$1"; }

echo "## Machine"
echo
echo "- $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "- $(uname -sr), $(g++ --version | head -n 1)"
echo

million=$work/million.txt
"$bench" generate 1000000 "$million"
million_bytes=$(stat -c %s "$million")

echo "## Whole process on 1,000,000 lines ($million_bytes bytes), median of $runs runs"
echo
echo "| command | median ms |"
echo "|---|---:|"
load_ms=$(median_ms "$bench" load "$million")
wc_ms=$(median_ms wc -l "$million")
shuf_ms=$(median_ms shuf -n 1 "$million")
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
echo "Peak resident size of \`zapotine_bench load\` (whole process): $peak_kb KiB."
echo
rm -f "$million"

echo "## In-process figures by size (read: best of 5, 3 at 10^7)"
echo
echo "| lines | file MB | read ms | ns/entry | MB/s | M entries/s | peak growth B/entry | beyond file B/entry | At(first) µs | At(middle) µs | At(last) µs | free µs |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
declare -A per_entry beyond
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
    mb=$(awk -v b="$(field "$out" file_bytes)" 'BEGIN { printf "%.1f", b / 1e6 }')
    echo "| $lines | $mb | $(field "$out" read_ms) | ${per_entry[$e]} | $(field "$out" read_mb_s)" \
        "| $(field "$out" read_mentries_s) | $(field "$out" peak_growth_per_entry) | ${beyond[$e]}" \
        "| $(field "$out" pick_first_us) | $(field "$out" pick_middle_us)" \
        "| $(field "$out" pick_last_us) | $(field "$out" free_us) |"
done
echo

echo "## Reload loop: 1,000 reloads of a changing file (25,000 to 50,000 lines)"
echo
echo "| reload | resident KiB | peak KiB | entries |"
echo "|---:|---:|---:|---:|"
"$bench" reload "$work/reload.txt" 1000 100 50000 | awk 'NR > 1 { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }'
echo

verdict() { if [[ $1 == 1 ]]; then echo "met"; else echo "MISSED"; fi; }
echo "## Targets"
echo
echo "| target | measured | verdict |"
echo "|---|---|---|"
ratio=$(awk -v a="$load_ms" -v b="$wc_ms" 'BEGIN { printf "%.1f", a / b }')
echo "| load ≤ 3 × \`wc -l\` (10^6 lines) | ${ratio} × | $(verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 3) }')") |"
echo "| load faster than \`shuf -n 1\` | $load_ms ms vs $shuf_ms ms | $(verdict "$(awk -v a="$load_ms" -v b="$shuf_ms" 'BEGIN { print (a < b) }')") |"
if ((largest >= 6)); then
    echo "| peak ≤ file + 32 B/entry (10^6 lines) | file + ${beyond[6]} B/entry | $(verdict "$(awk -v x="${beyond[6]}" 'BEGIN { print (x <= 32) }')") |"
fi
if ((largest >= 5)); then
    # Below 10^5 lines fixed costs (first blocks, buffers) dominate the cost per entry.
    growth=$(awk -v a="${per_entry[5]}" -v b="${per_entry[$largest]}" 'BEGIN { printf "%.2f", b / a }')
    echo "| linear: ns/entry at 10^$largest within 1.5 × of 10^5 | ${growth} × | $(verdict "$(awk -v g="$growth" 'BEGIN { print (g <= 1.5) }')") |"
fi

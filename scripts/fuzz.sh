#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset) and runs each for a short while on a copy of its
# committed seed corpus, so the corpus in the repository never grows by itself.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
# Exits non-zero when a target finds a crash; the input that crashed is kept in build/fuzz/crashes/.
set -euo pipefail

seconds=${1:-30}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d "${TMPDIR:-/tmp}/zapotine-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
crashes=$repo/build/fuzz/crashes
mkdir -p "$crashes"

failed=()
for corpus in tests/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    target=$repo/build/fuzz/tests/fuzz/fuzz_$name
    cp -r "$corpus" "$work/$name"
    # Words the mutations would hardly find by themselves (the headers of watchlist exports).
    dict=()
    [[ -f tests/fuzz/$name.dict ]] && dict=(-dict="tests/fuzz/$name.dict")
    echo "== fuzz_$name for ${seconds} s"
    # One process, a bounded input size and memory: a quick check beside other work, not a campaign.
    if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/$name-" "${dict[@]}" "$work/$name" 2>"$work/$name.log"; then
        tail -n 60 "$work/$name.log" >&2
        failed+=("fuzz_$name")
    else
        grep -E '^stat::(number_of_executed_units|new_units_added)|cov:' "$work/$name.log" | tail -n 3
    fi
done

if ((${#failed[@]} > 0)); then
    echo "fuzzing found crashes in: ${failed[*]} (inputs in $crashes)" >&2
    exit 1
fi
echo "fuzzing: no crash"

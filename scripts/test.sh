#!/usr/bin/env bash
# Runs every test suite: the logic natively under AddressSanitizer and UBSan, the Windows build
# (logic, Windows layer and the whole program driven end to end) under Wine on a private X
# server, and a short fuzzing run. Builds the i686 program as well. Installs what it needs.
#   FUZZ_SECONDS=0 scripts/test.sh    skips the fuzzing run
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh

log=$(mktemp)
cases=$(mktemp)
trap 'rm -f "$log" "$cases"' EXIT

step() { printf '\n=== %s\n' "$*"; }

# A suite passes with test cases that could not run here (doctest's skip: a missing ability of
# the system, another code page): ctest keeps their count in the log of its last run in BUILD.
# doctest counts the cases a -tc option left out as skipped too: such runs are not counted (a
# script that runs a suite with one prints its command as ctest does).
skipped_cases() { # BUILD
    awk '/^[0-9]+\/[0-9]+ Test: / { suite = $3; chosen = 0 }
        /^Command: / && / "-tc=/ { chosen = 1 }
        /^\[doctest\] test cases:/ && !chosen && $(NF - 1) > 0 { print build "/" suite, $(NF - 1) }' \
        build="${1#build/}" "$1/Testing/Temporary/LastTest.log" >>"$cases"
}

step "Format check"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

step "Native build and tests (AddressSanitizer, UBSan, LeakSanitizer)"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native | tee -a "$log"
skipped_cases build/native

step "Windows builds (x86_64 and i686)"
cmake --preset win64 >/dev/null
cmake --build --preset win64
cmake --preset win32 >/dev/null
cmake --build --preset win32
# The i686 program cannot run here: only the checks that read it.
ctest --preset win32 | tee -a "$log"
skipped_cases build/win32

step "Windows tests under Wine"
scripts/with-wine.sh ctest --preset win64 | tee -a "$log"
skipped_cases build/win64

fuzz_seconds=${FUZZ_SECONDS:-30}
if ((fuzz_seconds > 0)); then
    step "Fuzzing (${fuzz_seconds} s a target)"
    scripts/fuzz.sh "$fuzz_seconds"
fi

# One closing line for the whole run, summed over the ctest runs above. ctest counts a suite that
# said it could not run here (exit code 77) among those passed: it is told apart as skipped.
read -r passed failed skipped < <(awk '/tests passed, [0-9]+ tests failed out of/ {
    total += $NF; failed += $4 } /\(Skipped\)$/ { skipped++ }
    END { print total - failed - skipped, failed + 0, skipped + 0 }' "$log")
if ((skipped > 0)); then
    printf '\nSkipped:\n'
    awk '/\(Skipped\)$/ { sub(/^[ \t]*/, "  "); print }' "$log"
    printf '\nAll suites: %d passed, %d failed, %d skipped\n' "$passed" "$failed" "$skipped"
else
    printf '\nAll suites: %d passed, %d failed\n' "$passed" "$failed"
fi
if [[ -s $cases ]]; then
    printf '\nTest cases skipped inside suites, not passed:\n'
    awk '{ printf "  %s: %d\n", $1, $2; total += $2 }
        END { printf "All test cases skipped inside suites: %d\n", total }' "$cases"
fi
((failed == 0))

#!/usr/bin/env bash
# Fails when a Windows program leaves the upper halves of the ymm registers dirty: every function
# that uses 256-bit registers must clear them (vzeroupper or vzeroall) before it returns, or each
# later legacy-SSE instruction of the thread pays a state transition on many Intel processors.
#   check-vzeroupper.sh OBJDUMP PROGRAM...
# The programs are stripped: functions are told apart by their returns. From an instruction that
# names a ymm register to the next return, a vzeroupper must come.
set -euo pipefail

if (($# < 2)); then
    echo "usage: $0 OBJDUMP PROGRAM..." >&2
    exit 2
fi
objdump=$1
shift

status=0
for program in "$@"; do
    report=$("$objdump" -d --no-show-raw-insn "$program" | awk '
        # "  140001000:\tvmovdqu ..." : the address, then the instruction.
        /^ *[0-9a-f]+:\t/ {
            address = $1
            sub(/^ *[0-9a-f]+:\t/, "")
            instruction = $0
            if (instruction ~ /^vzero(upper|all)/) { dirty = "" ; next }
            if (instruction ~ /%ymm/) {
                ++ymm
                if (dirty == "") dirty = address
                next
            }
            if (instruction ~ /^(rep[z ]* )?ret/ && dirty != "") {
                printf "ymm registers used from %s on, still dirty at the return at %s\n", dirty, address
                ++faults
                dirty = ""
            }
        }
        END {
            printf "%d instructions on ymm registers\n", ymm
            exit faults > 0
        }') || {
        echo "$program: upper ymm state left dirty" >&2
        status=1
    }
    echo "$program: $report"
done
exit "$status"

#!/usr/bin/env bash
# Checks what Windows programs import, read from their import tables:
#   check-imports.sh OBJDUMP LIST PROGRAM...
# Fails on a function that LIST does not name, on one whose minimum Windows version is above
# Windows 7, and on any import of a DLL that must be loaded on first use only.
#
# LIST holds one import a line: "DLL FUNCTION MINIMUM", MINIMUM being the oldest Windows that
# has the function according to the API reference (2000, XP, Vista, 7, 8, 8.1, 10-1607, ...);
# "#" starts a comment.
set -euo pipefail

if (($# < 3)); then
    echo "usage: $0 OBJDUMP LIST PROGRAM..." >&2
    exit 2
fi
objdump=$1 list=$2
shift 2

# The versions the program may require: Windows 7 SP1 and everything before it.
declare -A supported=([2000]=1 [XP]=1 [Vista]=1 [7]=1)
# Needed now and then only: found while running (ui/win/system_library.h). Imported, they would
# be loaded, with everything they bring (the printing stack for comdlg32, the COM runtime for
# ole32), at every start.
first_use_only=(comdlg32.dll shell32.dll winspool.drv ole32.dll)

declare -A minimum=()
while read -r dll function version rest; do
    [[ -z ${dll:-} || $dll == \#* ]] && continue
    if [[ -z ${version:-} || -n ${rest:-} ]]; then
        echo "$list: not \"DLL FUNCTION MINIMUM\": $dll $function $version $rest" >&2
        exit 2
    fi
    minimum["${dll,,} $function"]=$version
done <"$list"

# "dll function" pairs from objdump's import tables; an import by ordinal shows as "#N".
imports_of() {
    "$objdump" -p "$1" | awk '
        /^\tDLL Name: / { dll = tolower($3); next }
        /^$/ { dll = "" }
        dll != "" && /^\t[0-9a-f]+\t +[0-9]+ / {
            if (NF >= 3 && $3 != "<none>") { print dll, $3 } else { print dll, "#" $2 }
        }'
}

failures=0
for program; do
    imports=$(imports_of "$program")
    if [[ -z $imports ]]; then
        echo "$program: no imports found (not a Windows program?)" >&2
        failures=$((failures + 1))
        continue
    fi
    count=0
    while read -r dll function; do
        count=$((count + 1))
        for lazy in "${first_use_only[@]}"; do
            if [[ $dll == "$lazy" ]]; then
                echo "$program: imports $dll ($function): load it on first use instead" >&2
                failures=$((failures + 1))
            fi
        done
        version=${minimum["$dll $function"]:-}
        if [[ -z $version ]]; then
            echo "$program: $dll $function is not in $list: add it with its minimum Windows" >&2
            failures=$((failures + 1))
        elif [[ -z ${supported[$version]:-} ]]; then
            echo "$program: $dll $function needs Windows $version: find it while running" >&2
            failures=$((failures + 1))
        fi
    done <<<"$imports"
    echo "$program: $count imports checked"
done
((failures == 0))

#!/usr/bin/env bash
# The map of the code (docs/ARCHITECTURE.md) must stay true: every path it names in backticks
# exists in the tree, and every function it names in backticks ("Name()", "Class::Name()") is
# defined or declared in the sources. A map that names what is gone fails here, not in a reader's
# hands.
#   check-map.sh REPOSITORY [MAP]
set -euo pipefail

repo=$1
map=${2:-$repo/docs/ARCHITECTURE.md}
[[ -f $map ]] || { echo "no map at $map" >&2; exit 1; }

mapfile -t names < <(grep -o '`[^`]*`' "$map" | tr -d '`' | sort -u)
mapfile -t sources < <(cd "$repo" && git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')

missing=0
checked=0
for name in "${names[@]}"; do
    if [[ $name =~ ^[A-Za-z0-9_./-]+/[A-Za-z0-9_./-]*$ || $name =~ ^[A-Za-z0-9_./-]+\.(cpp|h|sh|md|txt|nsi|rc\.in|json|py|cmake)$ ]]; then
        # A path: a file or a folder of the repository.
        checked=$((checked + 1))
        if [[ ! -e $repo/${name%/} ]]; then
            echo "missing path: $name"
            missing=$((missing + 1))
        fi
    elif [[ $name =~ ^(([A-Za-z_][A-Za-z0-9_]*)::)?([A-Za-z_][A-Za-z0-9_]*)\(\)$ ]]; then
        # A function: its name followed by "(" somewhere in the sources, within its class's file
        # when a class is named.
        checked=$((checked + 1))
        class=${BASH_REMATCH[2]}
        function=${BASH_REMATCH[3]}
        found=$(cd "$repo" && grep -l -E "\\b${function}\\(" "${sources[@]}" || true)
        if [[ -n $class && -n $found ]]; then
            found=$(cd "$repo" && grep -l -E "\\b(class|struct) ${class}\\b" $found || true)
        fi
        if [[ -z $found ]]; then
            echo "missing function: $name"
            missing=$((missing + 1))
        fi
    fi
done

if ((checked == 0)); then
    echo "the map names no path and no function: nothing was checked" >&2
    exit 1
fi
if ((missing > 0)); then
    echo "$missing of $checked names in $map are no longer in the tree" >&2
    exit 1
fi
echo "all $checked paths and functions named in $map exist"

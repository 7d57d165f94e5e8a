#!/usr/bin/env bash
# Every command scripts/test.sh runs by itself before anything is built comes from a Debian
# package that scripts/install-deps.sh installs: on a fresh Debian 12 machine, the README's test
# command must not stop at its first step.
#   install_deps_test.sh   (needs dpkg, and the commands installed)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# The packages install-deps.sh asks for, comments left out.
mapfile -t listed < <(sed -n '/^packages=(/,/^)/p' scripts/install-deps.sh | sed 's/#.*//' |
    tr -s ' \t' '\n' | grep -v -e '^packages=($' -e '^)$' -e '^$')

status=0
# git is how the sources came: it is there already.
for command in clang-format cmake ctest make g++; do
    path=$(command -v "$command") || {
        echo "not installed here: $command" >&2
        status=1
        continue
    }
    package=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) || package=
    if [[ -z $package ]]; then
        echo "no Debian package holds $path" >&2
        status=1
    elif ! printf '%s\n' "${listed[@]}" | grep -qxF "$package"; then
        echo "scripts/install-deps.sh does not install $package, which gives $command" >&2
        status=1
    else
        echo "$command: $package"
    fi
done
exit "$status"

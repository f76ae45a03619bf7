#!/usr/bin/env bash
# check_installed (scripts/lib/debian.sh) installs the packages of a release
# oldest version first, in whatever order it is given them: apt refuses to
# install an older version over a newer one. Here its fresh system is a
# stand-in that prints the packages in the order the system would get them.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy, so that what check_installed makes and removes is in $work.
cp -r "$(dirname "$0")/../scripts" "$work/"
architecture=$(dpkg --print-architecture)
# deb VERSION: the path of a package morvane at that version, made for the call.
deb() {
    local root="$work/morvane-$1" file="$work/morvane_$1_$architecture.deb"
    mkdir -p "$root/DEBIAN"
    printf 'Package: morvane\nVersion: %s\nArchitecture: %s\nMaintainer: M <m@example.org>\nDescription: m\n' \
        "$1" "$architecture" > "$root/DEBIAN/control"
    dpkg-deb --build "$root" "$file" >/dev/null
    echo "$file"
}
# shellcheck source=scripts/lib/common.sh
source "$work/scripts/lib/common.sh"
# shellcheck source=scripts/lib/debian.sh
source "$work/scripts/lib/debian.sh"
fresh_debian() {
    shift 2
    printf '%s\n' "$@" | sed -n 's/.*MORVANE_PACKAGE_FILE=[^ ]*morvane_\([^_]*\)_.*/\1/p' | paste -sd ' '
}

failed=0
# given versions (in that order) | the order they must be installed in
while IFS='|' read -r given expected; do
    debs=()
    for version in $given; do debs+=("$(deb "$version")"); done
    installed=$(check_installed 13 "${debs[@]}")
    if [ "$installed" = "$expected" ]; then
        echo "ok: $given installed as $installed"
    else
        echo "FAILED: $given installed as $installed, not $expected" >&2
        failed=1
    fi
done <<'CASES'
1.0.0+deb13 1.0.0+deb12|1.0.0+deb12 1.0.0+deb13
1.0.0+deb12 1.0.0+deb13|1.0.0+deb12 1.0.0+deb13
1.0.0+deb14 1.0.0+deb12 1.0.0+deb13|1.0.0+deb12 1.0.0+deb13 1.0.0+deb14
1.0.1+deb12 1.0.0+deb13|1.0.0+deb13 1.0.1+deb12
CASES
exit "$failed"

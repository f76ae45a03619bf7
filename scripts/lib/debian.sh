# shellcheck shell=bash
# Debian releases, the machine's mirror, fresh Debian systems (under qemu for
# another architecture), and the installed package's checks there. Sourced
# after common.sh.

# The Debian releases the project is built and checked on, by number, oldest
# first: the stable ones, whose packages people install, and testing, the
# next release, which has today's toolchains (docs/testing.md names them)
# and shows what moving to them breaks. Testing has no release number of its
# own yet; the scripts give it the next one. Their code names follow.
DEBIAN_RELEASES=(12 13)
TESTING_RELEASE=14
declare -A DEBIAN_CODENAMES=([12]=bookworm [13]=trixie [14]=forky)
# The one this machine runs, by number (by its code name: testing has no
# VERSION_ID), or none.
debian_release() {
    local release
    for release in "${!DEBIAN_CODENAMES[@]}"; do
        ! grep -qx "VERSION_CODENAME=${DEBIAN_CODENAMES[$release]}" /etc/os-release || echo "$release"
    done
}

# The machine's own Debian mirror, as apt has it; with "security", its
# mirror of Debian's security updates.
debian_mirror() {
    local filter=(-v security) uri
    [ "${1:-}" != security ] || filter=(security)
    # shellcheck disable=SC2016 # apt's own placeholder
    uri=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep "${filter[@]}" | head -n 1 || true)
    uri=${uri:-http://deb.debian.org/debian${1:+-security}/}
    echo "${uri%/}"
}

# The windows presets fetch freeglut's source from the Debian archive
# (cmake/windows_freeglut.cmake): from this machine's mirror, which this
# tells them, when they are about to be built (apt takes a second to ask).
use_debian_mirror() {
    MORVANE_DEBIAN_MIRROR=${MORVANE_DEBIAN_MIRROR:-$(debian_mirror)}
    export MORVANE_DEBIAN_MIRROR
}

# fresh_debian RELEASE ARCH [MMDEBSTRAP_OPTION...]: a fresh minimal Debian
# of that release (by number) and Debian architecture, made by
# mmdebstrap from this machine's mirror, with the given options: their
# hooks run in it (each gets the system's folder as $1, and mmdebstrap
# mounts /proc, /sys and /dev there meanwhile). The system is gone after.
# Another architecture's programs run there under qemu's user-mode
# emulation, which the kernel hands them to through binfmt_misc: a machine
# without a binfmt service has neither mounted it nor told it of qemu's
# formats. The caller installs mmdebstrap (and qemu: the emulated preset).
#
# As an installed system has them, it takes the release's updates and
# security updates; testing takes its updates in the release itself, and a
# mirror's testing index can be older than its Valid-Until date, which apt is
# told to allow. apt tries a failed download again, waiting up to a minute,
# as a mirror mid-sync needs. The system reaches the network as this
# machine does: through its name servers (mmdebstrap copies them), trusting
# the certificates it trusts (a proxy's too, where it has one), with its npm
# settings.
fresh_debian() {
    local release="$1" arch="$2" codename="${DEBIAN_CODENAMES[$1]}"
    shift 2
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        # One at a time: two systems made side by side would register the
        # same formats at once, and the second fails ("File exists").
        as_root flock "${TMPDIR:-/tmp}/morvane-binfmt.lock" sh -c 'mountpoint -q /proc/sys/fs/binfmt_misc ||
            mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc; update-binfmts --enable'
        arch-test "$arch" >/dev/null || fail "this machine cannot run $arch programs, even under qemu (arch-test $arch)"
    fi
    local sources=("deb $(debian_mirror) $codename main")
    # dpkg without fsync while the system is made (mmdebstrap's own hook).
    local options=(--variant=minbase --arch="$arch" --hook-dir=/usr/share/mmdebstrap/hooks/eatmydata
                   --aptopt='Acquire::Retries "5"' --aptopt='Acquire::Retries::Delay::Maximum "60"')
    if [ "$release" = "$TESTING_RELEASE" ]; then
        options+=(--aptopt='Acquire::Check-Valid-Until "false"')
    else
        sources+=("deb $(debian_mirror) $codename-updates main" "deb $(debian_mirror security) $codename-security main")
    fi
    options+=("--customize-hook=tar -C / -c --ignore-failed-read etc/ssl/certs/ca-certificates.crt \
usr/local/share/ca-certificates etc/npmrc 2>/dev/null | tar -C \"\$1\" -x")
    echo "    mmdebstrap: a fresh minimal Debian $release ($codename) for $arch"
    mmdebstrap --quiet "${options[@]}" "$@" "$codename" /dev/null "${sources[@]}" ||
        fail "in a fresh Debian $release for $arch (above: what failed; where apt says \"Mirror sync in" \
             "progress?\", the mirror is mid-sync: try again later)"
}

# The releases a package is for (docs/packages.md says which), by the one its
# version names (+debN).
package_releases() {
    local built
    built=$(dpkg-deb -f "$1" Version | sed -n 's/.*+deb\([0-9]*\)$/\1/p')
    [ -n "$built" ] || { echo "$1 names no Debian release in its version" >&2; return 1; }
    printf '%s\n' "$built" "${DEBIAN_RELEASES[@]}" | sort -nu | awk -v built="$built" '$1 >= built'
}

# The processor qemu emulates for a foreign architecture's installed checks:
# that of the oldest Raspberry Pi its package is said to be for
# (docs/packages.md), a Pi 3's Cortex-A53 for arm64 and a Pi 2's Cortex-A7
# for armhf, rather than qemu's own most capable one.
declare -A EMULATED_PROCESSORS=([arm64]=cortex-a53 [armhf]=cortex-a7)

# check_installed RELEASE DEB...: packages of one architecture, checked in
# one fresh minimal Debian of that release and architecture, which has
# neither freeglut nor Mesa: piuparts installs, removes and purges each in a
# copy of that system as it was made, then each is installed there with apt
# in turn, oldest version first (apt refuses a downgrade; sort -V orders
# versions without an epoch as dpkg does), and the installed program's checks run (ctest --preset
# installed, or emulated where the architecture is not this machine's and
# its programs run under qemu, on the processor named above). The checks
# are those of the dev build, which the caller builds.
check_installed() {
    local release="$1"; shift
    local arch preset=installed deb processor="" debs=()
    for deb in "$@"; do debs+=("$(dpkg-deb -f "$deb" Version) $deb"); done
    mapfile -t debs < <(printf '%s\n' "${debs[@]}" | sort -V -k1,1 | cut -d' ' -f2-)
    arch=$(dpkg-deb -f "$1" Architecture)
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        preset=emulated
        processor="QEMU_CPU=${EMULATED_PROCESSORS[$arch]:?no processor named for $arch} "
    fi
    local base="$MORVANE_ROOT/build/fresh-debian-$release-$arch.tar.gz"
    local hooks=("--customize-hook=tar --one-file-system -C \"\$1\" -czf $(printf %q "$base") .")
    for deb in "${debs[@]}"; do
        hooks+=("--customize-hook=echo $(printf %q "    checking $(basename "$deb") there (ctest --preset $preset)") &&
cd $(printf %q "$MORVANE_ROOT") && MORVANE_INSTALLED_ROOT=\"\$1\" MORVANE_PACKAGE_FILE=$(printf %q "$deb") \
MORVANE_FRESH_DEBIAN=$(printf %q "$base") ${processor}ctest --preset $preset")
    done
    # man-db and GLib's launcher (gio, as GNOME starts a menu entry) as a
    # desktop has them; eatmydata as piuparts puts it in the systems it
    # makes, to spare dpkg's fsync there too.
    fresh_debian "$release" "$arch" --include=man-db,libglib2.0-bin,eatmydata "${hooks[@]}"
    rm -f "$base"
}

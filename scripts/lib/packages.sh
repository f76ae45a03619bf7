# shellcheck shell=bash
# Installing Debian packages: what each preset needs, and apt. Sourced by
# common.sh.

# What each preset needs. A build or workflow preset: what builds it and
# runs its checks; a test preset: what its tests run with, the dev build that
# runs them included. PACKAGE:ARCH is another architecture's (multiarch).
# The dev build runs a private X server, Mesa's renderer, the scripts'
# checker, icotool (the Windows icon the tests compare), man (the manual
# page as its test reads it), xprop (a window's hints), ImageMagick with a
# font for its labels (the README's pictures) and the benchmark's commands
# (a short benchmark is a check); the package's checks are
# Debian's checkers (a software centre's catalogue maker among them); the
# cross-built ones take the target's libraries beside this machine's; the
# page's checks run in Chromium (with DejaVu fonts only) and Firefox; the installed checks make fresh
# systems (mmdebstrap), run piuparts there, and, for another architecture,
# qemu; wine draws with the OpenGL and X libraries of its own architecture.
declare -A PRESET_PACKAGES=(
    [dev]="g++ make cmake freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri xvfb libx11-dev libpng-dev
           libgtest-dev shellcheck icoutils man-db imagemagick fonts-dejavu-core x11-utils moreutils datamash time
           valgrind"
    [web]="cmake make emscripten"
    [windows-i686]="cmake make g++-mingw-w64-i686-win32 dpkg-dev icoutils ca-certificates"
    [windows-x86_64]="cmake make g++-mingw-w64-x86-64-win32 dpkg-dev icoutils ca-certificates"
)
wine_libraries=(libgl1 libglx-mesa0 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 libxxf86vm1 libxrender1)
checkers="lintian desktop-file-utils appstream appstream-compose devscripts"
PRESET_PACKAGES+=(
    [sanitize]=${PRESET_PACKAGES[dev]}
    [package]="${PRESET_PACKAGES[dev]} $checkers"
    [release]=${PRESET_PACKAGES[dev]}
    [page]="${PRESET_PACKAGES[dev]} chromium firefox-esr fonts-dejavu-core"
    [wine64]="${PRESET_PACKAGES[dev]} wine wine64 ${wine_libraries[*]}"
    [wine32]="${PRESET_PACKAGES[dev]} wine32:i386 libgl1-mesa-dri:i386 ${wine_libraries[*]/%/:i386}"
    [installed]="${PRESET_PACKAGES[dev]} mmdebstrap piuparts"
    [emulated]="${PRESET_PACKAGES[dev]} mmdebstrap piuparts qemu-user-static binfmt-support arch-test"
)
for arch in arm64 armhf; do
    PRESET_PACKAGES[package-$arch]="cmake make $checkers crossbuild-essential-$arch freeglut3-dev:$arch
                                    libglu1-mesa-dev:$arch libgl-dev:$arch libx11-dev:$arch"
done
unset arch checkers wine_libraries

# ensure_presets PRESET...: installs what those presets need.
ensure_presets() {
    local preset packages=()
    for preset in "$@"; do
        [ -n "${PRESET_PACKAGES[$preset]:-}" ] || fail "no packages are listed for the preset $preset"
        # shellcheck disable=SC2206 # a list of names
        packages+=(${PRESET_PACKAGES[$preset]})
    done
    ensure_packages "${packages[@]}"
}

# apt_get ARG...: apt-get as root, noninteractive, one at a time among the
# scripts (flock): CI runs some side by side, and apt-get update fails on
# another apt's lock rather than wait for it.
apt_get() {
    as_root flock "${TMPDIR:-/tmp}/morvane-apt.lock" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

# installed PACKAGE: dpkg has it installed.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs those of the given Debian packages that are not installed yet,
# another architecture's after apt is told of it; a machine that has them
# all is left alone and apt is not touched. A mirror in the middle of a sync
# serves indexes that do not match its files for a while: apt is tried
# three times, a minute apart.
ensure_packages() {
    local missing=() package arch attempt
    for package in "$@"; do
        installed "$package" || missing+=("$package")
    done
    [ "${#missing[@]}" -gt 0 ] || { echo "    all needed packages are installed"; return 0; }
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$arch" || as_root dpkg --add-architecture "$arch"
    done
    echo "    installing: ${missing[*]}"
    for attempt in 1 2 3; do
        apt_get update -qq && apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null && return 0
        [ "$attempt" -eq 3 ] || { echo "    apt failed; trying again in a minute (mirror mid-sync?)" >&2; sleep 60; }
    done
    echo "apt could not install ${missing[*]} in three tries a minute apart (above: why; \"Mirror sync in" \
         "progress?\" means the mirror is mid-sync, try again later)" >&2
    return 1
}

# The page's driver (puppeteer-core, which uses Debian's chromium and
# downloads no browser) beside its script, at the versions of its lock file;
# node and npm first where they are missing.
install_page_driver() {
    local driver="$MORVANE_ROOT/tools/page_driver"
    { command -v node && command -v npm; } >/dev/null || ensure_packages nodejs npm
    if [ ! -d "$driver/node_modules/puppeteer-core" ] ||
       [ "$driver/package-lock.json" -nt "$driver/node_modules/.package-lock.json" ]; then
        (cd "$driver" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
    fi
}

# drive_page ARGS...: the page's driver on the built page.
drive_page() {
    node "$MORVANE_ROOT/tools/page_driver/drive_page.cjs" --page "$MORVANE_ROOT/build/web/morvane.html" "$@"
}

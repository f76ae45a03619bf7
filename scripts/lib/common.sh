# shellcheck shell=bash
# What every script here sources first: naming the step that failed, root,
# builds through the CMake presets, and installing packages (packages.sh).
# The other files beside it are sourced by the scripts that need them.

# -E: a command that fails inside a function names the step too.
set -Eeuo pipefail

MORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Builds, workflow presets' included, use every core.
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc 2>/dev/null || echo 2)
export CMAKE_BUILD_PARALLEL_LEVEL

current_step=""
step() {
    current_step="$1"
    echo "==> $1"
}
# Said once, by the script itself: a subshell's failure reaches it too.
on_error() {
    [ "$BASH_SUBSHELL" -eq 0 ] || return 0
    echo "FAILED: ${current_step:-start-up} (exit status $1)" >&2
}
trap 'on_error $?' ERR

# Stops with a reason a person can act on.
fail() {
    trap - ERR
    echo "FAILED: ${current_step:-start-up}: $*" >&2
    exit 1
}

# usage LINE: how the script is run, said where it is given what it does not
# take, before it does anything.
usage() {
    echo "usage: $*" >&2
    exit 2
}

# Runs a command as root, through sudo where this is not root already.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# build_preset PRESET [TARGET...]: configures and builds with a preset, all
# of it or only the given targets.
build_preset() {
    local preset="$1" targets=(); shift
    [ "$#" -eq 0 ] || targets=(--target "$@")
    (cd "$MORVANE_ROOT" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "${targets[@]}")
}

# release_commit: what scripts/release makes build/release/ from, and writes
# beside it: the last commit, marked when the work tree has changes it does
# not hold. release_is_current: build/release/ was made from that.
release_commit() {
    git -C "$MORVANE_ROOT" describe --always --long --abbrev=40 --dirty=+changes 2>/dev/null || echo unknown
}
release_is_current() {
    [ "$(cat "$MORVANE_ROOT/build/release.commit" 2>/dev/null)" = "$(release_commit)" ]
}

# timed COMMAND...: runs it as a step and says how long it took; its status
# is the command's, in a list of commands (a && b) too, where set -e does
# not stop a function at a failing command.
timed() {
    local started=$SECONDS status=0
    step "$*"
    "$@" || status=$?
    echo "==> took $((SECONDS - started)) s: $*"
    return "$status"
}

# side_by_side NAME LINE [NAME LINE...]: runs the command lines at once
# through GNU parallel, each in a bash that has these scripts' functions
# (debian.sh's too), each line of output tagged with its name as it comes.
# The first to fail stops the others, their children and fresh systems
# too, and the call fails; none runs for more than an hour. (Each line
# says how long it took itself: timed.)
side_by_side() {
    ensure_packages parallel
    # Two arguments a job (-N2): {1} its name, {2} its line. The job's bash
    # expands the root.
    # shellcheck disable=SC2016
    MORVANE_ROOT=$MORVANE_ROOT PARALLEL_SHELL=bash parallel --will-cite --line-buffer --tagstring '{1}:' --jobs 0 \
        -N2 --halt now,fail=1 --timeout 3600 \
        'source "$MORVANE_ROOT/scripts/lib/common.sh" && source "$MORVANE_ROOT/scripts/lib/debian.sh" && eval {2}' \
        ::: "$@"
}

# shellcheck source=scripts/lib/packages.sh
source "$MORVANE_ROOT/scripts/lib/packages.sh"

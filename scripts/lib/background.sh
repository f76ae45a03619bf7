# shellcheck shell=bash
# Commands timed, and run in the background beside others: .ci/run's and
# scripts/release --check's. Sourced after common.sh.

# timed COMMAND...: runs it as a step and says how long it took.
timed() {
    local started=$SECONDS
    step "$*"
    "$@"
    echo "==> took $((SECONDS - started)) s: $*"
}

# background NAME COMMAND...: starts the command, timed, in a process group
# of its own (set -m), with its output in build/logs/NAME.log. All are
# stopped, fresh systems and all, when the caller ends before it has waited
# for them (wait_background), by a failure or otherwise.
background_pids=()
background_names=()
background() {
    local name="$1" log="$MORVANE_ROOT/build/logs/$1.log"; shift
    mkdir -p "${log%/*}"
    set -m
    timed "$@" > "$log" 2>&1 &
    set +m
    background_pids+=($!)
    background_names+=("$name")
}
stop_background() {
    local pid
    for pid in "${background_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_background EXIT

# wait_background: waits for each, prints its log, and fails naming those
# that failed.
wait_background() {
    local i failed=()
    step "waiting for the background jobs"
    for i in "${!background_pids[@]}"; do
        wait "${background_pids[i]}" || failed+=("${background_names[i]}")
        echo "==> in the background, ${background_names[i]}:"
        sed 's/^/    /' "$MORVANE_ROOT/build/logs/${background_names[i]}.log"
    done
    background_pids=()
    background_names=()
    [ "${#failed[@]}" -eq 0 ] || fail "${failed[*]} (their logs above)"
}

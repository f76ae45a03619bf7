#!/usr/bin/env bash
# The background jobs of scripts/lib/background.sh (.ci/run's, scripts/release
# --check's): waiting for them prints each one's log and fails naming those
# that failed, and a caller that fails first stops those still running.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
# A copy, so that the logs are in $work.
cp -r "$(dirname "$0")/../scripts/lib" "$work/scripts/"
# caller ACTION: starts the jobs, then, once they run, does that.
caller() {
    bash -c 'source "$0/scripts/lib/common.sh" && source "$0/scripts/lib/background.sh"
             background passing sh -c "echo passing said so"
             background failing sh -c "echo failing said so; exit 3"
             background late sh -c "sleep 1.5; touch $0/late"
             sleep 0.5
             $1' "$work" "$1" 2>&1
}

failed=0
# what the caller does then | what its output must match | what it must not | the late job
while IFS='|' read -r action expected unexpected late; do
    rm -f "$work/late"
    output=$(caller "$action")
    status=$?
    sleep 1.5
    ended=stopped
    [ ! -e "$work/late" ] || ended=ran
    if [ "$status" -ne 1 ] || ! grep -Eqz "$expected" <<< "$output" || grep -Eqz "$unexpected" <<< "$output" ||
       [ "$ended" != "$late" ]; then
        echo "FAILED: $action ended with status $status, the late job $ended, and it said:" >&2
        echo "$output" >&2
        failed=1
    else
        echo "ok: $action"
    fi
done <<'CASES'
wait_background|passing said so.*failing said so.*FAILED: waiting for the background jobs: failing \(|jobs: [^(]*passing|ran
false|FAILED: start-up|said so|stopped
CASES
exit "$failed"

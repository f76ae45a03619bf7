#!/usr/bin/env bash
# A short run of scripts/bench (no callgrind, no page) writes its table, and
# each row holds, for the program and the baseline, a number in the range
# any working measurement of a 50 ms tick gives here, loaded machine and all
# (under load GLUT runs a tick late and the next one early, and a line
# stamped late shortens the gap after it: a loaded machine's mean over 10
# ticks was 42.0 ms; the pace itself is program_test.cpp's to judge): a row
# missing, or one of nan, of zeros or of seconds where milliseconds belong,
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Its own folder: a person's results in the default one stay as they are.
out=build/dev/test-artifacts/bench-test
report=$out/report.md
rm -rf "$out"
kept() { stat -c %Y build/dev/bench-results/report.md 2>/dev/null || echo none; }
before=$(kept)
scripts/bench --ticks 10 --rounds 1 --callgrind-ticks 0 --page-seconds 0 --out "$out" >/dev/null
[ "$(kept)" = "$before" ] || { echo "the run wrote over build/dev/bench-results"; exit 1; }
cat "$report"
awk -F' *[|] *' 'NR == FNR { low[$2] = $3; high[$2] = $4; next }
    $2 in low { seen[$2]; if (!($3 >= low[$2] && $3 <= high[$2] && $4 >= low[$2] && $4 <= high[$2])) bad = bad "\n" $0 }
    END { for (row in low) if (!(row in seen)) bad = bad "\nno row " row
          if (bad) print "implausible:" bad; exit bad != "" }' - "$report" <<'ROWS'
| tick period, mean (ms) | 5 | 250 |
| tick period, median (ms) | 5 | 250 |
| tick period, 99th percentile (ms) | 5 | 2000 |
| tick period, max (ms) | 5 | 2000 |
| CPU per tick (ms) | 0.001 | 50 |
| share of one core (%) | 0.001 | 100 |
| peak resident memory (MB) | 1 | 2000 |
| start to first trace line (ms) | 0.1 | 10000 |
| start to window mapped (ms) | 0.1 | 10000 |
ROWS

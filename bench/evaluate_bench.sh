#!/usr/bin/env bash
# The evaluation's figures, as key=value lines: a month of 1-second polling of 8 units
# evaluated in one pass beside awk summing one column of the same file, and its peak memory
# beside the same month polled every 10 seconds (a tenth of the rows, the same intervals).
# Usage: bench/evaluate_bench.sh PMCLI PMSIM [DAYS]
set -euo pipefail
PMCLI=$1
PMSIM=$2
days=${3:-30}
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/../tests/support/processes.sh"

# measure COMMAND...: "SECONDS PEAK_RSS_KIB" of the command, its output thrown away
measure() {
    /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
seconds = time.monotonic() - start
if code not in (0, 1):
    sys.exit(f"exit {code}: {sys.argv[1:]}")
print(f"{seconds:.3f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
PY
}

mkdir -p "$work/second" "$work/tens"
"$PMSIM" --colocation "$work/second" --units 8 --days "$days" --period 1000 >/dev/null
"$PMSIM" --colocation "$work/tens" --units 8 --days "$days" --period 10000 >/dev/null
rows=$(($(wc -l <"$work/second/record.csv") - 1))
echo "evaluate_rows=$rows"
echo "evaluate_mib=$(($(stat -c %s "$work/second/record.csv") / 1048576))"

# The file read once beforehand, so that both find it in the page cache.
cat "$work/second/record.csv" >/dev/null
read -r awk_s _ < <(measure awk -F, '{ s += $10 } END { print s }' "$work/second/record.csv")
read -r eval_s eval_kib < <(measure "$PMCLI" evaluate "$work/second/record.csv" \
    --reference "$work/second/reference.csv" --format json)
read -r _ tens_kib < <(measure "$PMCLI" evaluate "$work/tens/record.csv" \
    --reference "$work/tens/reference.csv" --format json)
echo "evaluate_s=$eval_s"
echo "awk_s=$awk_s"
echo "awk_name=$(basename "$(readlink -f "$(command -v awk)")")"
echo "evaluate_rss_mib=$(awk -v k="$eval_kib" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "evaluate_tenth_rss_mib=$(awk -v k="$tens_kib" 'BEGIN { printf "%.1f", k / 1024 }')"

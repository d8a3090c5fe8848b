#!/usr/bin/env bash
# pmcli's figures, as key=value lines: the request-to-values latency against the simulated
# sensor paced at 9600 baud beside the wire minimum, and the CPU per exchange of pmcli and of
# mbpoll, each polling its own simulator for the same time, in the same run.
# Usage: bench/pmcli_bench.sh PMCLI PMSIM SECONDS
set -euo pipefail
PMCLI=$1
PMSIM=$2
seconds=${3:-20}
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/../tests/support/processes.sh"
sim() {
    "$PMSIM" --link "$work/$1" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$work/$1" ] && return 0; sleep 0.05; done
    exit 1
}
json() { /usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))$2)" "$1"; }

# A request of 8 bytes, 3.5 characters of silence, the reply's 13 bytes after another 3.5.
echo "pmcli_wire_minimum_ms=$(awk 'BEGIN { printf "%.3f", (8 + 3.5 + 3.5 + 13) * 10 / 9600 * 1000 }')"

# pmcli: one request every 40 ms, a round trip taking about 29.
sim pmcli
TIMEFORMAT='%U %S'
{ time "$PMCLI" soak "$work/pmcli" --duration "$seconds" -i 40 --format json >"$work/soak.json" 2>/dev/null; } 2>"$work/pmcli.cpu"
requests=$(json "$work/soak.json" '["requests"]')
echo "pmcli_requests=$requests"
echo "pmcli_success_rate=$(json "$work/soak.json" '["success_rate"]')"
echo "pmcli_latency_p50_ms=$(json "$work/soak.json" '["latency_ms"]["p50"]')"
echo "pmcli_latency_p99_ms=$(json "$work/soak.json" '["latency_ms"]["p99"]')"
awk -v n="$requests" '{ printf "pmcli_cpu_us_per_request=%.2f\n", ($1 + $2) * 1e6 / n }' "$work/pmcli.cpu"

# mbpoll: 10 ms after each reply, which makes about the same period.
sim mbpoll
{ time timeout -s INT "$seconds" mbpoll -m rtu -a 1 -b 9600 -P none -t 4 -0 -r 0 -c 4 -l 10 \
    "$work/mbpoll" >"$work/mbpoll.out" 2>/dev/null || true; } 2>"$work/mbpoll.cpu"
mb_requests=$(grep -c '^-- Polling' "$work/mbpoll.out" || true)
echo "mbpoll_requests=$mb_requests"
awk -v n="$mb_requests" '{ printf "mbpoll_cpu_us_per_request=%.2f\n", ($1 + $2) * 1e6 / (n > 0 ? n : 1) }' "$work/mbpoll.cpu"

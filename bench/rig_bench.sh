#!/usr/bin/env bash
# The rig's figures, as key=value lines: 8 simulated lines paced at 9600 baud with 8 sensors
# each, polled back to back by one pmcli: exchanges a second on each line beside what the wire
# allows, the CPU an exchange beside mbpoll polling 8 addresses of one such line in the same
# run, the memory a sensor costs, and the other lines' rate while one sensor stops answering.
# Usage: bench/rig_bench.sh PMCLI PMSIM SECONDS
set -euo pipefail
PMCLI=$1
PMSIM=$2
seconds=${3:-10}
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/../tests/support/processes.sh"
PY=/usr/bin/python3

# rig NAME LINES SENSORS [OPTIONS of line 1...]: a pmsim serving LINES lines, its rig file NAME.ini
rig() {
    local name=$1 lines=$2 sensors=$3
    shift 3
    local args=()
    for l in $(seq "$lines"); do
        args+=(--line --link "$work/$name-$l")
        for s in $(seq "$sensors"); do args+=(--sensor "$s"); done
        [ "$l" -eq 1 ] && args+=("$@")
    done
    "$PMSIM" --baud 9600 --write-rig "$work/$name.ini" "${args[@]}" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$work/$name.ini" ] && return 0; sleep 0.05; done
    exit 1
}
# measured OUT COMMAND...: runs it; OUT.cpu gets its CPU seconds and peak memory in KiB
measured() {
    local out=$1
    shift
    "$PY" - "$out" "$@" <<'PYEOF'
import resource, subprocess, sys
with open(sys.argv[1], "w") as out:
    subprocess.run(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
open(sys.argv[1] + ".cpu", "w").write(f"{r.ru_utime + r.ru_stime} {r.ru_maxrss}\n")
PYEOF
}
# soak NAME: pmcli polls the rig NAME back to back for the seconds given
soak() {
    measured "$work/$1.json" "$PMCLI" soak --rig "$work/$1.ini" --duration "$seconds" -i 1 \
        --timeout 200 --format json
}
# rates NAME: exchanges a second on each line, lowest first, over lines FROM..
rates() {
    "$PY" - "$work/$1.json" "$seconds" "${2:-1}" <<'PYEOF'
import json, sys, collections
per = collections.Counter()
for line in open(sys.argv[1]):
    o = json.loads(line)
    if "port" in o:
        per[o["port"]] += o["requests"]
ports = sorted(per, key=lambda p: int(p.rsplit("-", 1)[1]))[int(sys.argv[3]) - 1:]
print(" ".join(f"{per[p] / float(sys.argv[2]):.3f}" for p in ports))
PYEOF
}
cpu() { cut -d' ' -f1 "$work/$1.json.cpu"; }
rss() { cut -d' ' -f2 "$work/$1.json.cpu"; }
requests() { tail -n 1 "$work/$1.json" | "$PY" -c 'import json,sys; print(json.load(sys.stdin)["requests"])'; }

# A request of 8 bytes, 3.5 characters of silence, the reply's 13 bytes after another 3.5.
wire=$(awk 'BEGIN { printf "%.3f", 1000 / ((8 + 3.5 + 3.5 + 13) * 10 / 9600 * 1000) }')
echo "rig_wire_exchanges_per_s=$wire"

rig full 8 8
soak full
stop() { kill "${pids[-1]}" 2>/dev/null || true; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'; }
stop
read -r -a full <<<"$(rates full)"
echo "rig_lowest_line_exchanges_per_s=${full[0]}"
echo "rig_highest_line_exchanges_per_s=${full[-1]}"
n=$(requests full)
echo "rig_exchanges=$n"
awk -v c="$(cpu full)" -v n="$n" 'BEGIN { printf "rig_cpu_us_per_exchange=%.2f\n", c * 1e6 / n }'

# The same duration with one sensor: what the program costs before its sensors.
rig one 1 1
soak one
stop
awk -v a="$(rss full)" -v b="$(rss one)" 'BEGIN { printf "rig_kib_per_sensor=%.1f\n", (a - b) / 63 }'
echo "rig_peak_kib_64_sensors=$(rss full)"

# One sensor of line 1 stops answering: lines 2 to 8 beside the same lines before.
rig muted 8 8 --mute 8
soak muted
stop
before=$(rates full 2 | awk '{ for (i = 1; i <= NF; ++i) t += $i; print t }')
after=$(rates muted 2 | awk '{ for (i = 1; i <= NF; ++i) t += $i; print t }')
echo "rig_other_lines_exchanges_per_s_before=$before"
echo "rig_other_lines_exchanges_per_s_muted=$after"

# mbpoll: the 8 addresses of one such line, 10 ms after each round (its shortest poll rate).
rig mbpoll 1 8
TIMEFORMAT='%U %S'
{ time timeout -s INT "$seconds" mbpoll -m rtu -a 1:8 -b 9600 -P none -t 4 -0 -r 0 -c 4 -l 10 \
    "$work/mbpoll-1" >"$work/mbpoll.out" 2>/dev/null || true; } 2>"$work/mbpoll.cpu"
stop
mb=$(grep -c '^-- Polling slave' "$work/mbpoll.out" || true)
echo "mbpoll_rig_exchanges=$mb"
awk -v n="$mb" '{ printf "mbpoll_rig_cpu_us_per_exchange=%.2f\n", ($1 + $2) * 1e6 / (n > 0 ? n : 1) }' "$work/mbpoll.cpu"

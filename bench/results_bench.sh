#!/usr/bin/env bash
# The results database's figures, as key=value lines: the CPU per exchange of pmcli polling
# the simulated sensor every 40 ms, in turns within one run, with no record, with the CSV
# record, with every exchange to SQLite and to PostgreSQL (the server's CPU counted too); and
# how long after a check's verdict its results are in PostgreSQL.
# Usage: bench/results_bench.sh PMCLI PMSIM SECONDS
set -euo pipefail
PMCLI=$1
PMSIM=$2
seconds=${3:-20}
here=$(dirname "$0")
# shellcheck source=tests/support/processes.sh
. "$here/../tests/support/processes.sh"
# shellcheck source=tests/support/postgres_server.sh
. "$here/../tests/support/postgres_server.sh"
export PMTEST_DB_SPOOL=$work/spool.sqlite PGPASSWORD=$pg_password
"$PMSIM" --link "$work/line" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.05; done
pg_start
pg_sql -d postgres -c "CREATE DATABASE bench"
pg=$(pg_url bench)
# cpu_ns PID...: the nanoseconds on a CPU of those processes' threads so far
cpu_ns() {
    local pid
    for pid in "$@"; do cat "/proc/$pid/task/"*/schedstat 2>/dev/null || true; done |
        awk '{ t += $1 } END { printf "%.0f\n", t }'
}
# The server: its main process and every process it started (the session among them).
server() { echo "$(pg_pid)" $(pgrep -P "$(pg_pid)"); }
json() { /usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))$2)" "$1"; }
# soak NAME OPTIONS...: CPU per request in µs of pmcli and of the server while polling, from
# the second second to the last but one (start-up and the end left out), as NAME_... keys.
soak() {
    local name=$1
    shift
    "$PMCLI" soak "$work/line" --duration "$seconds" -i 40 --format json "$@" \
        >"$work/$name.json" 2>"$work/$name.err" &
    local pid=$!
    sleep 2
    local c0 s0 t0 c1 s1 t1
    c0=$(cpu_ns "$pid"); s0=$(cpu_ns $(server)); t0=$(date +%s.%N)
    sleep $((seconds - 3))
    c1=$(cpu_ns "$pid"); s1=$(cpu_ns $(server)); t1=$(date +%s.%N)
    wait "$pid" || true  # an exchange lost to the load still cost what it cost
    echo "${name}_requests=$(json "$work/$name.json" '["requests"]')"
    awk -v k="$name" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v t0="$t0" -v t1="$t1" 'BEGIN {
        n = (t1 - t0) / 0.040
        printf "%s_cpu_us_per_request=%.2f\n%s_server_cpu_us_per_request=%.2f\n", k, c / 1e3 / n, k, s / 1e3 / n }'
}
soak none
soak csv --record "$work/record.csv"
soak sqlite --db "sqlite:$work/results.sqlite" --db-exchanges
soak postgresql --db "$pg" --db-exchanges
grep -q "results: sent" "$work/sqlite.err" && grep -q "results: sent" "$work/postgresql.err"

# A check's verdict to its results in PostgreSQL: the check prints its verdict, then writes
# the results, then ends; the time from the verdict to the end bounds the delay from above.
/usr/bin/python3 - "$PMCLI" "$work/line" "$pg" <<'PY'
import statistics, subprocess, sys, time
pmcli, line, url = sys.argv[1:]
delays = []
for _ in range(20):
    p = subprocess.Popen([pmcli, "check", line, "-n", "1", "--limit", "pm25=0:1000", "--db", url],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    p.stdout.readline()
    verdict = time.monotonic()
    err = p.stderr.read()
    p.wait()
    delays.append((time.monotonic() - verdict) * 1000)
    if p.returncode != 0 or "results: sent" not in err:
        sys.exit("check failed: " + err)
print("check_to_postgresql_ms_median=%.2f" % statistics.median(delays))
print("check_to_postgresql_ms_max=%.2f" % max(delays))
PY
echo "postgresql_checks=$(pg_sql -d bench -c "SELECT count(*) FROM runs WHERE command = 'check'")"

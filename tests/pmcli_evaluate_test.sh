#!/usr/bin/env bash
# pmcli evaluate end to end: co-location data sets written by the simulator, evaluated with
# each exit code as a table of named rows, and the json and csv output read back by a parser.
# Usage: pmcli_evaluate_test.sh PMCLI PMSIM
set -euo pipefail
PMCLI=$1
PMSIM=$2
PY=/usr/bin/python3
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"
trap 'echo "FAIL: line $LINENO stopped the test with exit $?" >&2' ERR

# data NAME PMSIM_OPTIONS...: a data set in $work/NAME
data() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    "$PMSIM" --colocation "$work/$name" --units 3 --days 3 --period 60000 "$@" >/dev/null
}
data good --seed 3
data outage --seed 3 --outage 2:0:30
data slope --seed 3 --unit 2:0:1.5
data two --units 2 --seed 3
data silent --seed 3 --outage 3:0:72
printf 'time,pm25\n2027-01-01 00:00,12\n2027-01-01 01:00,abc\n' >"$work/bad.csv"
printf 'time,pm25\n2027-01-01 00:00,NA\n' >"$work/empty.csv"
printf '[sensor /dev/ttyPMSIM0@1]\nlabel = A1001\n' >"$work/rack.ini"
printf '[sensor /dev/ttyPMSIM0@1]\nlabel\n' >"$work/broken.ini"
echo '{"source": "strict", "pm25": {"r_squared": [0.99999, null]}}' >"$work/strict.json"

# row NAME ARGS EXIT STDOUT_PATTERN [STDERR_PATTERN]; DS/ in ARGS stands for $work/.
row() {
    local name=$1 args=$2 want=$3 out=$4 err=${5:-}
    local rc=0
    # shellcheck disable=SC2086
    "$PMCLI" evaluate ${args//DS\//$work/} >"$work/out" 2>"$work/err" || rc=$?
    local ok=1
    [ "$rc" -eq "$want" ] || { fail "$name: exit $rc, wanted $want: $(cat "$work/err")"; ok=0; }
    if [ -n "$out" ] && ! grep -Eq -- "$out" "$work/out"; then
        fail "$name: stdout lacks /$out/: $(head -c 2000 "$work/out")"
        ok=0
    fi
    if [ -n "$err" ] && ! grep -Eq -- "$err" "$work/err"; then
        fail "$name: stderr lacks /$err/: $(cat "$work/err")"
        ok=0
    fi
    passed=$((passed + ok))
}

good="DS/good/record.csv --reference DS/good/reference.csv"
row "every target met" "$good" 0 '^All targets met$'
row "an outage: 24 h uptime of 2 in 3 days" "DS/outage/record.csv --reference DS/outage/reference.csv" 1 \
    '/dev/ttyPMSIM0@2 +uptime_percent +2 +66\.667 >= 75 +not met'
row "a gain of 2: the slope" "DS/slope/record.csv --reference DS/slope/reference.csv --average 1h" 1 \
    '/dev/ttyPMSIM0@1 +slope +72 +(1\.9|2\.0)[0-9]* 0\.65 to 1\.35 +not met'
row "a unit silent throughout: no fit" "DS/silent/record.csv --reference DS/silent/reference.csv" 1 \
    '^  /dev/ttyPMSIM0@3: no valid interval, so no fit$'
row "two units: precision not judged" "DS/two/record.csv --reference DS/two/reference.csv" 0 \
    '\(all units\) +sd +0 +- <= 5 +n/a$'
row "a unit as the reference" "DS/good/record.csv --reference-sensor /dev/ttyPMSIM0@2 --average 1h" 0 \
    '^Reference: /dev/ttyPMSIM0@2$'
row "labels from a rig file" "$good --rig DS/rack.ini --format csv" 0 '^1h,pm25,/dev/ttyPMSIM0@1,A1001,slope,'
row "a rig file with a mistake" "$good --rig DS/broken.ini" 2 '' '--rig: .*broken.ini:2'
row "short averages" "$good --average 10min" 0 '^10min averages, PM2.5$'
row "targets of one's own" "$good --targets DS/strict.json" 1 'r_squared .*>= 0\.99999 +not met' ''
row "a record not there" "DS/none.csv --reference DS/good/reference.csv" 3 '' "none.csv: No such file"
row "a record that is not one" "DS/good/reference.csv --reference DS/good/reference.csv" 3 '' \
    "reference.csv:1: no column 'port'"
row "a reference line that is no number" "$good --reference DS/bad.csv" 3 '' "bad.csv:3: PM2.5 'abc' is not a number"
row "a reference without a value" "DS/good/record.csv --reference DS/empty.csv" 3 '' 'holds no PM2.5 or PM10 value'
row "a reference unit not in the records" "DS/good/record.csv --reference-sensor /dev/ttyUSB9@1" 3 '' 'no unit /dev/ttyUSB9@1'
row "a targets file not JSON" "$good --targets DS/bad.csv" 3 '' 'bad.csv: not JSON'
row "no record" "--reference DS/good/reference.csv" 2 '' 'no record given'
row "no reference" "DS/good/record.csv" 2 '' 'give one of --reference'
row "both references" "$good --reference-sensor a@1" 2 '' 'give one of --reference'
row "average nan" "$good --average nan" 2 '' "--average: 'nan'"
row "average 0h" "$good --average 0h" 2 '' "--average: '0h'"
row "average past 31 days" "$good --average 32d" 2 '' "--average: '32d'"
row "polling period nan" "$good --polling-period nan" 2 '' "--polling-period: 'nan'"
row "polling period 0" "$good --polling-period 0" 2 '' "--polling-period: '0'"
row "a zone unknown" "$good --reference-zone Mars/Olympus" 2 '' "--reference-zone: 'Mars/Olympus'"
row "a time format unknown" "$good --reference-time-format dd" 2 '' "--reference-time-format: 'dd'"
row "a reference sensor without address" "DS/good/record.csv --reference-sensor /dev/ttyS0" 2 '' "--reference-sensor: "
row "format xml" "$good --format xml" 2 '' "--format: 'xml'"

# Stopped while it reads (a record that is a FIFO whose writer never ends it): never exit 0.
mkfifo "$work/slow.csv"
exec 7<>"$work/slow.csv"
printf 'time,port,address,verdict,pm25,pm10\n' >&7
"$PMCLI" evaluate "$work/slow.csv" --reference "$work/good/reference.csv" >/dev/null 2>&1 7>&- &
evaluating=$!
pids+=("$evaluating")
for _ in $(seq 200); do
    ls -l "/proc/$evaluating/fd" 2>/dev/null | grep -q slow.csv && break
    sleep 0.05
done
kill -TERM "$evaluating"
for _ in $(seq 100); do kill -0 "$evaluating" 2>/dev/null || break; sleep 0.05; done
# Ending the record lets a pmcli that took no notice of the signal finish with its own code.
exec 7>&-
rc=0
wait "$evaluating" || rc=$?
if [ "$rc" -eq 143 ]; then passed=$((passed + 1)); else fail "stopped while reading: exit $rc, wanted 143"; fi

# json: one object, the numbers at a double's full precision.
"$PMCLI" evaluate $work/good/record.csv --reference $work/good/reference.csv --format json >"$work/out"
if "$PY" - "$work/out" <<'PY'; then passed=$((passed + 1)); else fail "json output"; fi
import json, sys
e = json.load(open(sys.argv[1]))
assert e["verdict"] == "met", e["verdict"]
assert [a["interval"] for a in e["averagings"]] == ["1h", "24h"]
assert len(e["units"]) == 3 and e["units"][0]["polling_period_ms"] == 60000
hourly = e["averagings"][0]["pm25"]
slope = hourly["units"][0]["slope"]
assert slope["mark"] == "met" and 0.85 < slope["value"] < 0.95, slope
# The shortest text that reads back as the same double: more digits than any text output.
assert len(repr(slope["value"]).lstrip("-0.").replace(".", "")) >= 12, slope
assert len(hourly["units"][0]["averages"]) == 72 and len(hourly["reference"]) == 72
assert e["targets"]["pm25"]["slope"] == [0.65, 1.35] and e["targets"]["pm25"]["r_squared"][1] is None
PY
# csv: a row per figure, read back by a parser.
"$PMCLI" evaluate $work/good/record.csv --reference $work/good/reference.csv --format csv >"$work/out"
if "$PY" - "$work/out" <<'PY'; then passed=$((passed + 1)); else fail "csv output"; fi
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
# 2 averagings x 2 quantities x (3 units x 5 figures + 4 of the group)
assert len(rows) == 76, len(rows)
up = [r for r in rows if r["metric"] == "uptime_percent" and r["averaging"] == "24h"]
assert all(float(r["value"]) == 100 and r["min"] == "75" and r["mark"] == "met" for r in up), up
PY

rows_end

#!/usr/bin/env bash
# pmcli over a rig: several simulated lines with several sensors each, faults on some, as a
# table of named rows; labels in every output; one record for all; a port hung up and
# plugged in again; a libmodbus slave on one port beside simulated sensors on another.
# Usage: pmcli_rig_test.sh PMCLI PMSIM PEER
set -euo pipefail
PMCLI=$1
PMSIM=$2
PEER=$3
PY=/usr/bin/python3
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"
trap 'echo "FAIL: line $LINENO stopped the test with exit $?" >&2' ERR

# rig OPTIONS...: simulated lines A and B (and C with --line ...) whose rig file is $work/rig.ini
rig() {
    rm -f "$work/rig.ini"
    "$PMSIM" --baud 19200 --values 12.3,20,27,60 --write-rig "$work/rig.ini" "$@" \
        >/dev/null 2>"$work/sim.err" &
    pids+=($!)
    wait_for "$work/rig.ini"
}
stop_rig() {
    local last=${pids[-1]}
    kill "$last" 2>/dev/null || true
    wait "$last" 2>/dev/null || true
    unset 'pids[-1]'
}
A="--line --link $work/a"
B="--line --link $work/b"

# row NAME SIM_OPTIONS PMCLI_ARGS EXIT STDOUT_PATTERN... (each a line that must be there)
row() {
    local name=$1 simopts=$2 args=$3 want=$4
    shift 4
    # shellcheck disable=SC2086
    rig $simopts
    local rc=0
    # shellcheck disable=SC2086
    "$PMCLI" ${args//RIG/$work/rig.ini} >"$work/out" 2>"$work/err" || rc=$?
    stop_rig
    local ok=1
    [ "$rc" -eq "$want" ] || { fail "$name: exit $rc, wanted $want: $(cat "$work/err")"; ok=0; }
    for pattern in "$@"; do
        if ! grep -Eq -- "$pattern" "$work/out"; then
            fail "$name: stdout lacks /$pattern/: $(cat "$work/out")"
            ok=0
        fi
    done
    passed=$((passed + ok))
}

two="$A --sensor 1 --sensor 2 $B --sensor 1 --sensor 2 --sensor 3"
check="check --rig RIG -n 3 -i 10 --timeout 100 --limit pm25=0:50"
row "check, all pass" "$two" "$check" 0 \
    '^L1-A1  PASS 3 of 3 exchanges good, worst pm25 12.3' '^L2-A3  PASS' '^PASS 5 of 5 sensors passed$'
row "check, a value outside its limits" "$A --sensor 1 --sensor 2=60,20,27,60 $B --sensor 1" "$check" 1 \
    '^L1-A1  PASS' '^L1-A2  FAIL pm25 60.0 µg/m³ outside 0:50' '^FAIL 2 of 3 sensors passed: 1 with a value failed, 0 with'
row "check, one dropping all replies" "$two --mute 3" "$check" 3 \
    '^L2-A3  FAIL exchange 1 of 3: no-reply' '^L2-A2  PASS' '^FAIL 4 of 5 sensors passed: 0 with a value failed, 1 with an exchange failed'
row "check, one answering exceptions" "$two --refuse 2=4" "$check" 3 \
    '^L2-A2  FAIL exchange 1 of 3: exception .*04' '^FAIL 4 of 5'
row "check, a value failed beside an exchange" "$A --sensor 1=70,20,27,60 $B --sensor 1 --mute 1" "$check" 1 \
    '^L1-A1  FAIL pm25 70.0' '^L2-A1  FAIL exchange 1 of 3: no-reply' '^FAIL 0 of 2 sensors passed: 1 with a value failed, 1 with'
row "check, a port that does not open" "$A --sensor 1" "check --rig RIG $work/none@1-2 -n 2 -i 10" 3 \
    '^L1-A1 +PASS' "^$work/none@1  FAIL no exchange" '^FAIL 1 of 3'
row "read, PORT@ADDRESS lists beside each other" "$two --mute 2" "read $work/a@1,2 $work/b@1-3 -n 2 -i 10 --timeout 100" 3 \
    "^$work/a@1  .* pm25 12.3 µg/m³" "^$work/b@2  .* no-reply" "^$work/b@3  .* pm25 12.3"
row "read, labels in text" "$two" "read --rig RIG -n 1" 0 '^L1-A1  [0-9-]+T.* pm25 12.3' '^L2-A3  '
row "read, labels in csv" "$two" "read --rig RIG --format csv" 0 \
    '^time,port,baud,address,function,request,reply,verdict,latency_ms,pm25,pm10,temperature,humidity,detail,label$' \
    "^[^,]+,$work/b,19200,3,3,.*,ok,.*,L2-A3$"
row "read, labels in json" "$two" "read --rig RIG --format json" 0 \
    "\"address\":2,.*\"label\":\"L1-A2\",.*\"port\":\"$work/a\""
row "check, labels in csv" "$two" "$check --format csv" 0 \
    '^port,address,label,result,exchanges,good,worst,worst_value,reason$' "^$work/a,1,L1-A1,PASS,3,3,pm25,12.3,"
row "check, labels in json" "$two" "$check --format json" 0 \
    "\"address\":3,\"exchanges\":3,\"good\":3,\"label\":\"L2-A3\",\"port\":\"$work/b\",\"reason\":\"3 of 3 exchanges good"
row "soak, each sensor beside the totals" "$two --mute 1" "soak --rig RIG --duration 0.5 -i 10 --timeout 50" 3 \
    '^sensor +requests +good +success' '^L1-A1 +[1-9][0-9]* +[1-9][0-9]* +100.00 %' \
    '^L2-A1 +[1-9][0-9]* +0 +0.00 %' '^total +[1-9]' '^no-reply +[1-9]'
row "soak, labels in csv" "$two" "soak --rig RIG --duration 0.3 -i 10 --format csv" 0 \
    '^port,address,label,requests,good,success_rate,ok,' "^$work/b,2,L2-A2,[1-9]" '^,,total,[1-9]'
row "soak, labels in json" "$two" "soak --rig RIG --duration 0.3 -i 10 --format json" 0 \
    "\"address\":1,.*\"label\":\"L1-A1\",.*\"port\":\"$work/a\"" '"sensors":5'

# SIGTERM ends the rig at once, with each sensor's line and the rig's.
rig $two
"$PMCLI" check --rig "$work/rig.ini" -n 1000 -i 20 >"$work/out" 2>"$work/err" &
checker=$!
sleep 1
kill -TERM "$checker"
rc=0
wait "$checker" || rc=$?
stop_rig
if [ "$rc" -eq 143 ] && grep -Eq '^L2-A3  FAIL stopped after [1-9][0-9]* of 1000 exchanges, all good$' "$work/out" &&
    grep -q '^FAIL 0 of 5 sensors passed: .*(stopped)$' "$work/out"; then
    passed=$((passed + 1))
else
    fail "SIGTERM: exit $rc, $(cat "$work/out" "$work/err")"
fi

# Usage errors name the argument, the file and the line.
usage() {
    local name=$1 want=$2
    shift 2
    local rc=0
    "$PMCLI" "$@" >"$work/out" 2>"$work/err" || rc=$?
    if [ "$rc" -eq 2 ] && grep -Fq -- "$want" "$work/err"; then passed=$((passed + 1)); else fail "$name: exit $rc, $(cat "$work/err")"; fi
}
printf '[rig]\ninterval = 100\n\n[sensor /dev/x@1]\nlimit pm25 = 9:1\n' >"$work/bad.ini"
usage "rig file error" "--rig: $work/bad.ini:5: limit pm25 '9:1' is not MIN:MAX" check --rig "$work/bad.ini"
usage "address 0" "'/dev/x@0': address 0 is not from 1 to 247" read /dev/x@0
usage "a sensor twice" "'/dev/x@2-3': /dev/x@2 is named twice" read /dev/x@1-2 /dev/x@2-3
usage "address 250 for several" "--address: '250' is not from 1 to 247" read /dev/x /dev/y -a 250

# One record for every sensor: rows of each, the label in its own last column; a line that
# hangs up is an entry of its own, and with --reconnect its sensors go on when it is back.
rig $A --sensor 1 --sensor 2 --hang-up-after 6 --replug-after 400 $B --sensor 1
rc=0
"$PMCLI" soak --rig "$work/rig.ini" --duration 2 -i 20 --timeout 100 --reconnect \
    --record "$work/rec.csv" --format json >"$work/out" 2>"$work/err" || rc=$?
stop_rig
if "$PY" - "$work/rec.csv" "$work/a" "$work/b" <<'PYEOF'; then passed=$((passed + 1)); else fail "reconnect: exit $rc, $(cat "$work/err")"; fi
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8-sig")))
a, b = sys.argv[2], sys.argv[3]
def keys(port, label=None):
    return [r["verdict"] for r in rows if r["port"] == port and (label is None or r["label"] == label)]
verdicts = keys(a)
assert "hang-up" in verdicts and "reconnected" in verdicts, verdicts
after = verdicts[verdicts.index("reconnected"):]
assert after.count("ok") >= 4, after
assert set(keys(b, "L2-A1")) == {"ok"}, keys(b)
assert {r["label"] for r in rows if r["verdict"] == "ok"} == {"L1-A1", "L1-A2", "L2-A1"}
PYEOF
grep -q "$work/a: the line hung up: .*; its sensors are gone until it is back" "$work/err" &&
    grep -q "$work/a: reconnected" "$work/err" && passed=$((passed + 1)) || fail "reconnect messages: $(cat "$work/err")"

# One sensor with --reconnect is a rig of one: it comes back too.
rig $A --sensor 1 --hang-up-after 3 --replug-after 300
rc=0
"$PMCLI" check "$work/a" -n 8 -i 20 --timeout 100 --reconnect >"$work/out" 2>"$work/err" || rc=$?
stop_rig
if [ "$rc" -eq 3 ] && grep -q "^$work/a@1  FAIL exchange 4 of 8: no-reply" "$work/out" &&
    grep -q "$work/a: reconnected" "$work/err"; then
    passed=$((passed + 1))
else
    fail "one sensor reconnecting: exit $rc, $(cat "$work/out" "$work/err")"
fi

# Without --reconnect the line's sensors are gone, the other port goes on to the end.
rig $A --sensor 1 --hang-up-after 3 $B --sensor 1
rc=0
"$PMCLI" check --rig "$work/rig.ini" -n 20 -i 20 --timeout 100 >"$work/out" 2>"$work/err" || rc=$?
stop_rig
if [ "$rc" -eq 3 ] && grep -q '^L1-A1  FAIL' "$work/out" && grep -q '^L2-A1  PASS 20 of 20 exchanges good' "$work/out"; then
    passed=$((passed + 1))
else
    fail "hang-up without reconnect: exit $rc, $(cat "$work/out" "$work/err")"
fi

# A libmodbus slave at address 1 on one port, simulated sensors on another.
socat "pty,raw,echo=0,link=$work/slave-side" "pty,raw,echo=0,link=$work/master-side" 2>/dev/null &
pids+=($!)
wait_for "$work/slave-side"
wait_for "$work/master-side"
"$PEER" "$work/slave-side" 123 200 270 600 2>"$work/peer.log" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/peer.log" && break; sleep 0.05; done
rig --baud 9600 $A --sensor 1 --sensor 2
rc=0
"$PMCLI" check "$work/master-side@1" "$work/a@1-2" -b 9600 -n 5 -i 50 --limit pm25=10:15 >"$work/out" 2>"$work/err" || rc=$?
stop_rig
answered=$(grep -c 'answered' "$work/peer.log" || true)
if [ "$rc" -eq 0 ] && [ "$answered" -eq 5 ] && grep -q "^$work/master-side@1  PASS 5 of 5 exchanges good" "$work/out" &&
    grep -q '^PASS 3 of 3 sensors passed' "$work/out"; then
    passed=$((passed + 1))
else
    fail "libmodbus beside pmsim: exit $rc, peer answered $answered: $(cat "$work/out" "$work/err")"
fi

rows_end

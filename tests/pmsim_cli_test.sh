#!/usr/bin/env bash
# pmsim as a program: its options, a clean stop, and a real MODBUS master (mbpoll, on
# libmodbus) reading and writing it across a pseudo-terminal pair made by socat.
set -euo pipefail
PMSIM=$1
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; fail "no $1"; }

# Read from a file: grep -q leaving a pipe early would cut a long help short with SIGPIPE.
"$PMSIM" --help >"$work/help" || fail "--help failed"
grep -q -- '--hang-up-after' "$work/help" || fail "--help lists the options"
grep -q -- '--colocation FOLDER' "$work/help" || fail "--help lists the data set's options"
for bad in "--bogus" "--drop 2" "--address 0" "--address 251" "--values 1,2,3" "--baud x" "--split" \
    "--sensor 0" "--sensor 251" "--sensor 3=1,2" "--address 3 --sensor 4" \
    "--strict-baud --device /dev/null" "--strict-baud --baud 14400" \
    "--drop nan" "--corrupt inf" "--corrupt -0.1" "--values nan,1,2,3" "--values 1,2,3,-inf" \
    "--sensor 3=1,2,3,nan" "--delay -1" "--baud 1e9" "--mute 2" "--sensor 1 --refuse 1=0" \
    "--line --link $work/x --line --link $work/x" "--write-rig" \
    "--response 1:0" "--response inf:0:0" "--response 1:nan:0" "--response 1:0:-1" \
    "--units 0" "--units 248" "--days nan" "--days 0" "--period 5" "--unit 1:x:1" \
    "--outage 1:nan:1" "--outage 5:0:1" "--units 1 --unit 1:0:0 --unit 1:0:0"; do
    rc=0
    # shellcheck disable=SC2086
    timeout 10 "$PMSIM" $bad >/dev/null 2>"$work/err" || rc=$?
    [ "$rc" -eq 2 ] || fail "pmsim $bad: exit $rc, wanted 2"
    option=${bad%% *}
    [ "$bad" = "--address 3 --sensor 4" ] && option=--sensor
    [ "$bad" = "--sensor 1 --refuse 1=0" ] && option=--refuse
    [ "$option" = "--line" ] && option="same --link"
    grep -q -- "${option}" "$work/err" || fail "pmsim $bad: the reason names no ${option}: $(cat "$work/err")"
done

# SIGTERM ends it cleanly and takes its link away.
"$PMSIM" --link "$work/port" >"$work/out" 2>/dev/null &
sim=$!
wait_for "$work/port"
[ "$(head -n 1 "$work/out")" = "$work/port" ] || fail "the first line names the port"
kill -TERM "$sim"
wait "$sim" || fail "pmsim did not exit cleanly on SIGTERM"
[ ! -e "$work/port" ] || fail "the link outlived pmsim"

# Several lines: each line's device on a line of its own, in order, and a rig file naming
# their sensors; each line's faults are its own.
"$PMSIM" --values 12.3,20,27,60 --line --link "$work/l1" --sensor 1 --sensor 2 --mute 2 \
    --line --link "$work/l2" --sensor 5 --refuse 5=3 --write-rig "$work/rig.ini" >"$work/out" 2>/dev/null &
sim=$!
wait_for "$work/rig.ini"
[ "$(cat "$work/out")" = "$(printf '%s\n%s' "$work/l1" "$work/l2")" ] || fail "each line's name: $(cat "$work/out")"
grep -qx "\[sensor $work/l2@5\]" "$work/rig.ini" && grep -qx 'label = L2-A5' "$work/rig.ini" ||
    fail "the rig file: $(cat "$work/rig.ini")"
mb1() { timeout 20 mbpoll -m rtu -b 9600 -P none -t 4 -0 -o 1 -r 0 -c 4 -1 "$@"; }
mb1 -a 1 "$work/l1" | grep -Eq '\[0\]:\s*123' || fail "line 1, sensor 1 did not answer"
if mb1 -a 2 "$work/l1" >/dev/null 2>&1; then fail "the muted sensor answered"; fi
mb1 -a 5 "$work/l2" >"$work/refused" 2>&1 && fail "sensor 5 answered with values"
grep -qi 'illegal data value' "$work/refused" || fail "sensor 5 did not refuse: $(cat "$work/refused")"
kill -TERM "$sim"
wait "$sim" || fail "pmsim of two lines did not exit cleanly on SIGTERM"
[ ! -e "$work/l1" ] && [ ! -e "$work/l2" ] || fail "a link outlived pmsim"

# A pseudo-terminal pair: pmsim serves one end as a device, mbpoll opens the other.
socat "pty,raw,echo=0,link=$work/sensor-side" "pty,raw,echo=0,link=$work/master-side" &
pids+=($!)
wait_for "$work/sensor-side"
wait_for "$work/master-side"
"$PMSIM" --device "$work/sensor-side" --values 12.3,20,27,60 --echo-address-change 2>/dev/null >/dev/null &
pids+=($!)
sleep 0.2

mb() { timeout 20 mbpoll -m rtu -b 9600 -P none -t 4 -0 -o 2 "$@"; }
mb -a 1 -r 0 -c 4 -1 "$work/master-side" >"$work/read" || fail "mbpoll could not read"
for expected in '\[0\]:\s*123' '\[1\]:\s*200' '\[2\]:\s*270' '\[3\]:\s*600'; do
    grep -Eq "$expected" "$work/read" || fail "mbpoll read: $(cat "$work/read")"
done
mb -a 1 -r 2816 "$work/master-side" 7 >"$work/write" || fail "mbpoll could not write the address"
grep -q 'Written 1 references' "$work/write" || fail "mbpoll write: $(cat "$work/write")"
mb -a 7 -r 2816 -c 1 -1 "$work/master-side" >"$work/readback" || fail "no sensor at address 7"
grep -Eq '\[2816\]:\s*7' "$work/readback" || fail "read back: $(cat "$work/readback")"
if mb -a 1 -r 0 -c 1 -1 "$work/master-side" >/dev/null 2>&1; then fail "address 1 still answers"; fi
mb -a 7 -r 5 -c 1 -1 "$work/master-side" >"$work/exception" 2>&1 && fail "a missing register was read"
grep -qi 'illegal data address' "$work/exception" || fail "exception: $(cat "$work/exception")"

# Two sensors on pmsim's own pseudo-terminal, heard only at 4800 baud: mbpoll sets the rate.
"$PMSIM" --link "$work/bus" --strict-baud --baud 4800 --sensor 1=1,2,3,4 --sensor 17=5,6,7,8 \
    --ignore-address-write --echo-address-change >/dev/null 2>&1 &
pids+=($!)
wait_for "$work/bus"
at() { timeout 20 mbpoll -m rtu -P none -t 4 -0 -o 1 -1 "$@"; }
at -b 4800 -a 17 -r 0 -c 1 "$work/bus" >"$work/bus17" || fail "no sensor 17 at 4800 baud"
grep -Eq '\[0\]:\s*50' "$work/bus17" || fail "sensor 17 read: $(cat "$work/bus17")"
at -b 4800 -a 1 -r 0 -c 1 "$work/bus" >"$work/bus1" || fail "no sensor 1 at 4800 baud"
grep -Eq '\[0\]:\s*10' "$work/bus1" || fail "sensor 1 read: $(cat "$work/bus1")"
if at -b 9600 -a 17 -r 0 -c 1 "$work/bus" >/dev/null 2>&1; then fail "sensor 17 heard at 9600"; fi
# The write is acknowledged, but the sensor keeps its address.
at -b 4800 -a 17 -r 2816 "$work/bus" 30 >"$work/ignored" || fail "the ignored write was not acknowledged"
grep -q 'Written 1 references' "$work/ignored" || fail "ignored write: $(cat "$work/ignored")"
if at -b 4800 -a 30 -r 0 -c 1 "$work/bus" >/dev/null 2>&1; then fail "someone answered at 30"; fi
at -b 4800 -a 17 -r 0 -c 1 "$work/bus" >/dev/null || fail "sensor 17 gone after the ignored write"

# SIGTERM while waiting to plug in again ends it at once, not after --replug-after.
"$PMSIM" --link "$work/replug" --instant --hang-up-after 1 --replug-after 600000 \
    >/dev/null 2>"$work/replug.err" &
sim=$!
wait_for "$work/replug"
at -b 9600 -a 1 -r 0 -c 1 "$work/replug" >/dev/null || fail "no reply before the hang-up"
for _ in $(seq 100); do grep -q 'hung up' "$work/replug.err" && break; sleep 0.05; done
grep -q 'hung up' "$work/replug.err" || fail "no hang-up: $(cat "$work/replug.err")"
kill -TERM "$sim"
for _ in $(seq 200); do kill -0 "$sim" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$sim" 2>/dev/null; then kill -KILL "$sim"; fail "SIGTERM did not end the replug wait"; fi
wait "$sim" || fail "pmsim did not exit cleanly on SIGTERM during the replug wait"
echo "1 passed, 0 failed"

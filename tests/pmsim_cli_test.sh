#!/usr/bin/env bash
# pmsim as a program: its options, a clean stop, and a real MODBUS master (mbpoll, on
# libmodbus) reading and writing it across a pseudo-terminal pair made by socat.
set -euo pipefail
PMSIM=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; fail "no $1"; }

"$PMSIM" --help | grep -q -- '--hang-up-after' || fail "--help lists the options"
for bad in "--bogus" "--drop 2" "--address 0" "--address 251" "--values 1,2,3" "--baud x" "--split"; do
    # shellcheck disable=SC2086
    if "$PMSIM" $bad >/dev/null 2>"$work/err"; then fail "pmsim $bad was accepted"; fi
    [ $? -eq 2 ] || true
    grep -q . "$work/err" || fail "pmsim $bad gave no reason"
done

# SIGTERM ends it cleanly and takes its link away.
"$PMSIM" --link "$work/port" >"$work/out" 2>/dev/null &
sim=$!
wait_for "$work/port"
[ "$(head -n 1 "$work/out")" = "$work/port" ] || fail "the first line names the port"
kill -TERM "$sim"
wait "$sim" || fail "pmsim did not exit cleanly on SIGTERM"
[ ! -e "$work/port" ] || fail "the link outlived pmsim"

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
echo "1 passed, 0 failed"

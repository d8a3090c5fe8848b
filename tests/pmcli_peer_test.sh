#!/usr/bin/env bash
# pmcli against an independent MODBUS RTU slave (libmodbus) across a pseudo-terminal pair made
# by socat: standard eight-byte requests, every exchange answered, also every 100 ms.
# Usage: pmcli_peer_test.sh PMCLI PEER
set -euo pipefail
PMCLI=$1
PEER=$2
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"

socat "pty,raw,echo=0,link=$work/slave-side" "pty,raw,echo=0,link=$work/master-side" 2>/dev/null &
pids+=($!)
wait_for "$work/slave-side"
wait_for "$work/master-side"
"$PEER" "$work/slave-side" 123 200 270 600 2>"$work/peer.log" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/peer.log" && break; sleep 0.05; done

# check ROW_NAME EXIT COUNT STDOUT_PATTERN PMCLI_ARGS...
check() {
    local name=$1 want=$2 lines=$3 pattern=$4
    shift 4
    local rc=0
    "$PMCLI" "$@" >"$work/out" 2>"$work/err" || rc=$?
    if [ "$rc" -ne "$want" ]; then
        fail "$name: exit $rc, wanted $want: $(cat "$work/err")"
    elif [ "$(grep -Ec -- "$pattern" "$work/out")" -ne "$lines" ]; then
        fail "$name: wanted $lines lines /$pattern/: $(cat "$work/out")"
    else
        passed=$((passed + 1))
    fi
}

check "one read" 0 1 'pm25 12.3 µg/m³  pm10 20 µg/m³  temperature 27 °C  humidity 60 %RH' \
    read "$work/master-side"
check "every 100 ms, each exchange good" 0 30 '"pm25":12.3,.*"verdict":"ok"' \
    read "$work/master-side" -n 30 -i 100 --format json
check "check passes" 0 1 '^PASS 10 of 10 exchanges good' \
    check "$work/master-side" --limit pm25=10:15 --limit humidity=50:70 -n 10 -i 100
check "check fails a limit" 1 1 '^FAIL temperature 27.0 °C outside 30:40' \
    check "$work/master-side" --limit temperature=30:40
check "another address gets no answer" 3 1 ' no-reply ' \
    read "$work/master-side" -a 2 --timeout 200
answered=$(grep -c 'answered' "$work/peer.log" || true)
# 1 + 30 + 10 + 1 requests to address 1, none lost.
if [ "$answered" -eq 42 ]; then passed=$((passed + 1)); else fail "the peer answered $answered requests, wanted 42"; fi
rows_end

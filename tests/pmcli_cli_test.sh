#!/usr/bin/env bash
# pmcli as a program against the simulated sensor: each command's main path and exit code as
# a table of named rows, a held port, SIGTERM during soak, and the csv and json output read
# back by a parser. Usage: pmcli_cli_test.sh PMCLI PMSIM
set -euo pipefail
PMCLI=$1
PMSIM=$2
PY=/usr/bin/python3
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"
trap 'echo "FAIL: line $LINENO stopped the test with exit $?" >&2' ERR

# sim NAME OPTIONS...: a simulated sensor whose line is $work/NAME
sim() {
    local name=$1
    shift
    "$PMSIM" --link "$work/$name" "$@" >/dev/null 2>&1 &
    pids+=($!)
    wait_for "$work/$name"
}
stop_last_sim() {
    local last=${pids[-1]}
    kill "$last" 2>/dev/null || true
    wait "$last" 2>/dev/null || true
    unset 'pids[-1]'
}

# row NAME SIM_OPTIONS PMCLI_ARGS EXIT STDOUT_PATTERN [STDERR_PATTERN]
# PORT in the arguments stands for the simulator's line; SIM_OPTIONS "-" runs no simulator.
row() {
    local name=$1 simopts=$2 args=$3 want=$4 out=$5 err=${6:-}
    if [ "$simopts" != "-" ]; then
        # shellcheck disable=SC2086
        sim line $simopts
    fi
    local rc=0
    # shellcheck disable=SC2086
    "$PMCLI" ${args//PORT/$work/line} >"$work/out" 2>"$work/err" || rc=$?
    [ "$simopts" != "-" ] && stop_last_sim
    local ok=1
    [ "$rc" -eq "$want" ] || { fail "$name: exit $rc, wanted $want"; ok=0; }
    if [ -n "$out" ] && ! grep -Eq -- "$out" "$work/out"; then
        fail "$name: stdout lacks /$out/: $(cat "$work/out")"
        ok=0
    fi
    if [ -n "$err" ] && ! grep -Eq -- "$err" "$work/err"; then
        fail "$name: stderr lacks /$err/: $(cat "$work/err")"
        ok=0
    fi
    # pmcli speaks English: its messages, and its results where no record's columns are asked;
    # with --lang zh its verdicts and reasons are the window's.
    local streams=("$work/err")
    [[ "$args" == *--format* ]] || streams+=("$work/out")
    if [[ "$args" != *"--lang zh"* ]] && LC_ALL=C.UTF-8 grep -qP "$cjk" "${streams[@]}"; then
        fail "$name: not in English: $(cat "${streams[@]}")"
        ok=0
    fi
    passed=$((passed + ok))
}
cjk='[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}]'


values="--values 12.3,20,27,60"
row "read, good" "$values" "read PORT -n 2 -i 100" 0 'pm25 12.3 µg/m³  pm10 20 µg/m³  temperature 27 °C  humidity 60 %RH  [0-9.]+ ms$'
row "read, dropped replies" "--drop 1" "read PORT --timeout 200" 3 ' no-reply ' '1 exchanges, 0 good'
row "read, exception 2" "--exception 2" "read PORT" 3 ' exception .*02'
row "read, corrupted replies" "--corrupt 1" "read PORT" 3 ' crc '
row "read, exception judged when it arrives" "--exception 2" "read PORT --timeout 60000 --format json" 3 '"latency_ms":[0-9.]+,.*"verdict":"exception"'
row "read, reply in pieces" "$values --split 4 --gap 3" "read PORT -n 2 -i 150" 0 'pm25 12.3 .* ms$'
row "read, noise after each reply" "$values --noise 4" "read PORT -n 3 -i 100" 0 'pm25 12.3 .* ms$'
row "read, at another address" "--address 5" "read PORT -a 6 --timeout 200" 3 ' no-reply '
row "read, missing device" "-" "read $work/none" 3 '' "cannot open $work/none: $work/none does not exist"
row "read, not a serial port" "-" "read /dev/null" 3 '' 'cannot open /dev/null: /dev/null is not a serial port$'
: >"$work/plain"
row "read, a plain file" "-" "read $work/plain" 3 '' "$work/plain is not a serial port$"
row "read, COM0" "-" "read COM0" 2 '' "PORT 'COM0' is not COM1 to COM25"
row "read, COM26" "-" "read com26" 2 '' "PORT 'com26' is not COM1 to COM25"
row "read, COM past the list" "-" "read COM25" 3 '' 'COM25'
row "read, bad option" "-" "read PORT --bogus" 2 '' 'bogus'
row "read, the window's words" "--drop 1" "read PORT --timeout 200 --lang zh" 3 '  no-reply  无应答：未收到任何字节$'
row "read, the window's reason" "-" "read $work/none --lang zh" 3 '' "cannot open $work/none: 设备 $work/none 不存在$"
row "read, English asked" "--drop 1" "read PORT --timeout 200 --lang en" 3 '  no-reply  no reply: not a byte arrived$'
row "read, bad language" "-" "read PORT --lang fr" 2 '' "^pmcli: --lang: 'fr' is not a language of pmcli \(en or zh\)$"
row "read, bad baud" "-" "read PORT -b 9601" 2 '' '--baud.*9601'
row "read, bad format" "-" "read PORT --format xml" 2 '' '--format.*xml'
row "read, no port" "-" "read" 2 '' 'PORT'
row "unknown command" "-" "frobnicate PORT" 2 '' 'frobnicate'
row "check, within limits" "$values" "check PORT --limit pm25=0:50 --limit humidity=40:70 -n 3 -i 100" 0 '^PASS 3 of 3 exchanges good, worst pm25 12.3'
row "check, a limit failed" "$values" "check PORT --limit pm25=0:50 --limit humidity=0:55 -n 2 -i 100" 1 '^FAIL humidity 60.0 %RH outside 0:55 in exchange 1 of 2'
row "check, no reply" "--drop 1" "check PORT --limit pm25=0:50 --timeout 200" 3 '^FAIL exchange 1 of 1: no-reply'
row "check, exception" "--exception 2" "check PORT --limit pm25=0:50" 3 '^FAIL exchange 1 of 1: exception'
row "check, bad limit name" "-" "check PORT --limit pm1=0:5" 2 '' 'pm1=0:5'
row "check, limits reversed" "-" "check PORT --limit pm25=9:1" 2 '' 'pm25=9:1'
for limit in pm25=NaN:1 pm25=0:nan humidity=nan:nan temperature=-inf:inf pm10=0:1e999; do
    row "check, limit $limit refused" "$values" "check PORT --limit $limit" 2 '' "^pmcli: --limit: '$limit' is not .*finite"
done
row "check, count nan" "-" "check PORT --limit pm25=0:5 -n nan" 2 '' "--count: 'nan'"
row "read, interval inf" "-" "read PORT -i inf" 2 '' "--interval: 'inf'"
row "read, negative timeout" "-" "read PORT --timeout -5" 2 '' "--timeout: '-5'"
row "check, a hang-up after good readings" "$values --hang-up-after 2" "check PORT --limit pm25=0:50 -n 5 -i 100" 3 '^FAIL ' 'hung up'
row "soak, good" "$values" "soak PORT --duration 0.5 -i 50" 0 '^ok +[1-9]'
row "soak, corrupted replies" "--corrupt 1" "soak PORT --duration 0.3 -i 50" 3 '^crc +[1-9]'
row "soak, no duration" "-" "soak PORT" 2 '' '--duration'
# A duration that sends nothing is refused, and the message says the real limits.
for duration in nan -inf inf 1e-300 0 -1 99999999; do
    row "soak, duration $duration refused" "$values" "soak PORT --duration $duration" 2 '' "^pmcli: --duration: '$duration' is not a number of seconds from 0.001 to 31536000$"
done
row "soak, the shortest duration sends one request" "$values" "soak PORT --duration 0.001" 0 '^requests +1$'
row "soak, a hang-up after good replies" "$values --hang-up-after 3" "soak PORT --duration 5 -i 50" 3 '^ok +3$' 'hung up'
row "scan, address 17 at 4800" "--address 17 --baud 4800 --strict-baud --values 1,2,3,4" "scan PORT --timeout 200" 0 '^address 17  baud 4800  pm25 1 ' '1 sensor found'
row "scan, a line of every baud: one sensor, its bauds" "--values 1,2,3,4" "scan PORT --timeout 200" 0 '^address 1  baud 2400,4800,9600,19200  pm25 1 ' '^pmcli: 1 sensor found$'
row "scan, nobody answers" "--drop 1" "scan PORT --timeout 50" 3 '' '0 sensors found'
row "scan, bad range" "-" "scan PORT --addresses 9-3" 2 '' '--addresses.*9-3'
row "set-address, confirmed" "" "set-address PORT --to 12" 0 '^address 1 -> 12: confirmed$'
row "set-address, echo acknowledged" "--echo-address-change --address 4" "set-address PORT -a 4 --to 250" 0 'confirmed$'
row "set-address, write ignored" "--ignore-address-write" "set-address PORT --to 12 --timeout 200" 4 'not confirmed: no-reply'
row "set-address, nobody there" "--drop 1" "set-address PORT --to 12 --timeout 100" 3 'not confirmed'
row "set-address, 251 refused" "-" "set-address PORT --to 251" 2 '' '--to.*251'
row "set-address, 0 refused" "-" "set-address PORT --to 0" 2 '' '--to.*0'
for command in ports read scan set-address check soak; do
    row "$command --help" "-" "$command --help" 0 'Exit codes:'
done
row "general help" "-" "--help" 0 '4 +set-address: the sensor does not answer'
row "general help, the stop codes" "-" "--help" 0 '^  143 +stopped by SIGTERM'
row "check --help, the stop codes" "-" "check --help" 0 '130 +stopped by Ctrl\+C \(SIGINT\)'
row "general help, the record's code" "-" "--help" 0 '5 +soak --record: the record could not be written'
row "version" "-" "--version" 0 '^pmcli [0-9]'

# COMn by the window's rule: PMTEST_PORTS first, in its order.
sim com --values 12.3,20,27,60
rc=0
PMTEST_PORTS="/dev/pmcli-none:$work/com" "$PMCLI" ports >"$work/ports" 2>/dev/null || rc=$?
PMTEST_PORTS="/dev/pmcli-none:$work/com" "$PMCLI" read COM2 >"$work/out" 2>/dev/null || rc=$((rc + $?))
stop_last_sim
if [ "$rc" -eq 0 ] && [ "$(head -n 2 "$work/ports" | cut -f 1-3)" = "$(printf 'COM1\t/dev/pmcli-none\tnamed in PMTEST_PORTS\nCOM2\t%s\tnamed in PMTEST_PORTS' "$work/com")" ] &&
    grep -q ' pm25 12.3 ' "$work/out"; then
    passed=$((passed + 1))
else
    fail "ports and COM2: exit $rc, $(cat "$work/ports" "$work/out")"
fi

# A port the user did not name is never opened: an empty or blank PORT is a usage error.
for port in "" " "; do
    rc=0
    "$PMCLI" read "$port" >"$work/out" 2>"$work/err" || rc=$?
    if [ "$rc" -eq 2 ] && grep -q "^pmcli: PORT '$port' names no device" "$work/err"; then
        passed=$((passed + 1))
    else
        fail "PORT '$port': exit $rc, $(cat "$work/err")"
    fi
done

# A device path is taken whole, a ':' in it too (by-path names have them).
mkdir -p "$work/odd"
sim "odd/a:b" --values 12.3,20,27,60
rc=0
"$PMCLI" read "$work/odd/a:b" >"$work/out" 2>"$work/err" || rc=$?
stop_last_sim
if [ "$rc" -eq 0 ] && grep -q ' pm25 12.3 ' "$work/out"; then passed=$((passed + 1)); else fail "odd/a:b: exit $rc, $(cat "$work/out" "$work/err")"; fi

# PMTEST_BY_ID_DIR set but empty names no folder: the current one's files are no ports.
rc=0
(cd "$work" && PMTEST_BY_ID_DIR="" PMTEST_PORTS="" "$PMCLI" ports >"$work/ports" 2>&1) || rc=$?
if [ "$rc" -eq 0 ] && ! grep -q "$work" "$work/ports"; then passed=$((passed + 1)); else fail "empty PMTEST_BY_ID_DIR: exit $rc, $(cat "$work/ports")"; fi

# Two sensors of different addresses on one line: the read at 250 garbles, the range finds both.
sim two --sensor 3=1,1,1,1 --sensor 9=2,2,2,2
rc=0
"$PMCLI" scan "$work/two" --bauds 9600 --addresses 1-10 --timeout 100 >"$work/out" 2>/dev/null || rc=$?
stop_last_sim
if [ "$rc" -eq 0 ] && [ "$(grep -c '^address ' "$work/out")" -eq 2 ] &&
    grep -q '^address 3  baud 9600  pm25 1 ' "$work/out" &&
    grep -q '^address 9  baud 9600  pm25 2 ' "$work/out"; then
    passed=$((passed + 1))
else
    fail "two sensors: exit $rc, $(cat "$work/out")"
fi

# A port that another pmcli holds.
sim held
# The record's header is written once the holder has the port open.
"$PMCLI" soak "$work/held" --duration 20 -i 100 --record "$work/held.csv" >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do [ -s "$work/held.csv" ] && break; sleep 0.05; done
rc=0
"$PMCLI" read "$work/held" >/dev/null 2>"$work/err" || rc=$?
kill "$holder" 2>/dev/null || true
wait "$holder" || true
stop_last_sim
if [ "$rc" -eq 3 ] && grep -q 'cannot open' "$work/err"; then passed=$((passed + 1)); else fail "held port: exit $rc, $(cat "$work/err")"; fi

# SIGTERM during soak: the summary of what was done, whose counts add up, and the record.
sim soak
"$PMCLI" soak "$work/soak" --duration 60 -i 50 --format json --record "$work/soak.csv" >"$work/summary" 2>/dev/null &
soaker=$!
# Ten lines of the record: its header and nine exchanges.
for _ in $(seq 100); do [ -f "$work/soak.csv" ] && [ "$(wc -l <"$work/soak.csv")" -ge 10 ] && break; sleep 0.05; done
kill -TERM "$soaker" || true
rc=0
wait "$soaker" || rc=$?
stop_last_sim
if [ "$rc" -eq 143 ] && "$PY" - "$work/summary" "$work/soak.csv" <<'PY'; then passed=$((passed + 1)); else fail "soak after SIGTERM: exit $rc, $(cat "$work/summary")"; fi
import csv, json, re, sys
text = open(sys.argv[1]).read()
# Latencies to the microsecond, not a double's seventeen digits.
assert not re.search(r'"(p50|p95|p99|max)":-?[0-9]+\.[0-9]{4,}', text), text
s = json.loads(text)
assert s["stopped"] is True, s
assert s["requests"] >= 9 and s["requests"] == sum(s["verdicts"].values()), s
assert s["good"] == s["verdicts"]["ok"] == s["requests"] and s["success_rate"] == 1, s
assert all(isinstance(s["latency_ms"][k], float) for k in ("p50", "p95", "p99", "max")), s
rows = list(csv.DictReader(open(sys.argv[2], encoding="utf-8-sig")))
assert len(rows) == s["requests"], (len(rows), s["requests"])
PY

# SIGINT during a soak and during a check: exit 130, the summary of what was done, and a
# stopped check is no PASS.
sim stopped --values 12.3,20,27,60
sim stopped2 --values 12.3,20,27,60
"$PMCLI" soak "$work/stopped" --duration 60 -i 50 >"$work/soak.out" 2>/dev/null &
soaker=$!
"$PMCLI" check "$work/stopped2" --limit pm25=0:50 -n 1000 -i 50 >"$work/check.out" 2>/dev/null &
checker=$!
sleep 1
kill -INT "$soaker" "$checker" || true
rc=0
wait "$soaker" || rc=$?
rc2=0
wait "$checker" || rc2=$?
stop_last_sim
stop_last_sim
if [ "$rc" -eq 130 ] && grep -Eq '^requests +[1-9]' "$work/soak.out" && [ "$rc2" -eq 130 ] &&
    grep -Eq '^FAIL stopped after [1-9][0-9]* of 1000 exchanges, all good, worst pm25 12.3' "$work/check.out"; then
    passed=$((passed + 1))
else
    fail "SIGINT during soak and check: exit $rc and $rc2, $(cat "$work/soak.out" "$work/check.out")"
fi

# A progress line on standard error only when it is a terminal (script lends one); the
# results stay on standard output either way.
sim tty
script -qec "'$PMCLI' soak '$work/tty' --duration 1.2 -i 50 >'$work/tty.out'" /dev/null >"$work/tty.err" || true
"$PMCLI" soak "$work/tty" --duration 0.6 -i 50 >/dev/null 2>"$work/notty.err" || true
stop_last_sim
if grep -Eq '[0-9]+ requests  100.0 % good' "$work/tty.err" && grep -q '^requests' "$work/tty.out" &&
    ! grep -q 'requests' "$work/notty.err"; then
    passed=$((passed + 1))
else
    fail "progress: $(od -c "$work/tty.err" | head -n 5) / $(cat "$work/notty.err")"
fi

# SIGINT during a long scan: it stops at once, says what it found, and frees the port.
sim scanint --drop 1
"$PMCLI" scan "$work/scanint" --addresses 1-247 >/dev/null 2>"$work/err" &
scanner=$!
sleep 0.5
kill -INT "$scanner" || true
rc=0
wait "$scanner" || rc=$?
rc2=0
"$PMCLI" read "$work/scanint" --timeout 50 >"$work/out" 2>"$work/err2" || rc2=$?
stop_last_sim
# The read after it finds the port free: no reply, not a port held.
if [ "$rc" -eq 130 ] && grep -q '0 sensors found, stopped' "$work/err" && [ "$rc2" -eq 3 ] &&
    grep -q ' no-reply ' "$work/out"; then
    passed=$((passed + 1))
else
    fail "SIGINT during scan: exit $rc, $(cat "$work/err")"
fi

# csv and json read back: the record's columns, numbers as numbers.
sim formats --values 12.3,20,27,60
"$PMCLI" read "$work/formats" -n 3 -i 100 --format csv >"$work/rows.csv" 2>/dev/null || true
"$PMCLI" read "$work/formats" -n 3 -i 100 --format json >"$work/rows.json" 2>/dev/null || true
"$PMCLI" check "$work/formats" --limit pm10=0:100 -n 2 -i 100 --format json >"$work/check.json" 2>/dev/null || true
"$PMCLI" scan "$work/formats" --timeout 200 --format csv >"$work/scan.csv" 2>/dev/null || true
"$PMCLI" scan "$work/formats" --timeout 200 --format json >"$work/scan.json" 2>/dev/null || true
stop_last_sim
if "$PY" - "$work" <<'PY'; then passed=$((passed + 1)); else fail "csv and json read back"; fi
import csv, json, sys
d = sys.argv[1]
rows = list(csv.DictReader(open(d + "/rows.csv", encoding="utf-8")))
assert len(rows) == 3, rows
assert list(rows[0]) == ["time", "port", "baud", "address", "function", "request", "reply", "verdict",
                         "latency_ms", "pm25", "pm10", "temperature", "humidity", "detail"], rows[0]
for r in rows:
    assert r["verdict"] == "ok" and r["request"] == "01 03 00 00 00 04 44 09", r
    assert (r["pm25"], r["pm10"], r["temperature"], r["humidity"]) == ("12.3", "20", "27", "60"), r
lines = [json.loads(l) for l in open(d + "/rows.json")]
assert len(lines) == 3, lines
for o in lines:
    assert o["verdict"] == "ok" and o["baud"] == 9600 and o["address"] == 1, o
    assert [o[k] for k in ("pm25", "pm10", "temperature", "humidity")] == [12.3, 20, 27, 60], o
    assert isinstance(o["latency_ms"], float) and o["latency_ms"] > 0, o
c = json.loads(open(d + "/check.json").read())
assert c["result"] == "PASS" and c["exchanges"] == 2 and c["worst"]["value"] == 20, c
# A pseudo-terminal carries every baud: the one sensor once, with each rate it answered at.
scan = list(csv.DictReader(open(d + "/scan.csv", encoding="utf-8")))
assert [(r["address"], r["bauds"], r["pm25"]) for r in scan] == [("1", "2400 4800 9600 19200", "12.3")], scan
found = [json.loads(l) for l in open(d + "/scan.json")]
assert [(o["address"], o["bauds"], o["pm25"]) for o in found] == [(1, [2400, 4800, 9600, 19200], 12.3)], found
PY

# A frame that is not this sensor's answer (from another address, with another byte count)
# gives no value in any format, however good its CRC, and the check does not pass.
byte_count_255="0103FF$(printf '00%.0s' $(seq 255))14AE"
for reply in "070308270F270F03E703E795BE other-address" "$byte_count_255 byte-count"; do
    set -- $reply
    "$PY" "$(dirname "$0")/support/fixed_reply_peer.py" "$work/foreign" "$1" >"$work/peer.out" &
    pids+=($!)
    wait_for "$work/foreign"
    "$PMCLI" read "$work/foreign" --format text >"$work/foreign.txt" 2>/dev/null || true
    "$PMCLI" read "$work/foreign" --format csv >"$work/foreign.csv" 2>/dev/null || true
    "$PMCLI" read "$work/foreign" --format json >"$work/foreign.json" 2>/dev/null || true
    rc=0
    "$PMCLI" check "$work/foreign" --limit pm25=0:1000 >"$work/foreign.check" 2>/dev/null || rc=$?
    stop_last_sim
    rm -f "$work/foreign"
    if [ "$rc" -ne 0 ] && grep -q '^FAIL' "$work/foreign.check" && "$PY" - "$work" "$2" <<'PY'; then passed=$((passed + 1)); else fail "$2 shows no value: check exit $rc, $(cat "$work/foreign.txt" "$work/foreign.csv" "$work/foreign.json" "$work/foreign.check")"; fi
import csv, json, sys
d, key = sys.argv[1], sys.argv[2]
text = open(d + "/foreign.txt").read()
assert f"  {key}  " in text and "pm25 " not in text and "humidity " not in text, text
rows = list(csv.DictReader(open(d + "/foreign.csv", encoding="utf-8")))
assert len(rows) == 1 and rows[0]["verdict"] == key, rows
assert [rows[0][k] for k in ("pm25", "pm10", "temperature", "humidity")] == ["", "", "", ""], rows
o = json.loads(open(d + "/foreign.json").read())
assert o["verdict"] == key, o
assert [o[k] for k in ("pm25", "pm10", "temperature", "humidity")] == [None] * 4, o
PY
done

# The record: a FIFO as --record is refused at once with its path (opening it would block
# until a reader came).
mkfifo "$work/record.fifo"
sim fifo
rc=0
timeout -k 2 20 "$PMCLI" soak "$work/fifo" --duration 1 -i 50 --record "$work/record.fifo" >/dev/null 2>"$work/err" || rc=$?
stop_last_sim
if [ "$rc" -eq 2 ] && grep -qF -- "--record: " "$work/err" && grep -qF "$work/record.fifo" "$work/err" &&
    grep -qF "not a regular file" "$work/err" && ! LC_ALL=C.UTF-8 grep -qP "$cjk" "$work/err"; then
    passed=$((passed + 1))
else
    fail "record to a FIFO: exit $rc, $(cat "$work/err")"
fi

# A record that cannot be written to the end fails the run: exit 5, and the summary says how
# many rows it holds. A file size limit refuses writes as a full disk does (SIGXFSZ ignored,
# so that the write fails instead of killing the program).
sim full
rc=0
(
    trap '' XFSZ
    ulimit -f 4 # 4 KiB: the header and some thirty rows
    exec "$PMCLI" soak "$work/full" --duration 3 -i 50 --format json --record "$work/full.csv"
) >"$work/summary" 2>"$work/err" || rc=$?
stop_last_sim
if [ "$rc" -eq 5 ] && grep -qF "cannot write the record file $work/full.csv: " "$work/err" &&
    ! LC_ALL=C.UTF-8 grep -qP "$cjk" "$work/err" &&
    "$PY" - "$work/summary" "$work/full.csv" <<'PY'; then passed=$((passed + 1)); else fail "record on a full disk: exit $rc, $(cat "$work/summary" "$work/err")"; fi
import csv, json, sys
s = json.loads(open(sys.argv[1]).read())
rows = list(csv.DictReader(open(sys.argv[2], encoding="utf-8-sig")))
r = s["record"]
assert r["failed"] is True and r["error"], s
assert r["rows"] == len(rows) and 0 < r["rows"] < s["requests"], (len(rows), s)
assert all(None not in row and None not in row.values() for row in rows), rows  # whole rows
PY

# The record deleted while soak writes it: a failed record, with its path.
sim gone
rc=0
"$PMCLI" soak "$work/gone" --duration 3 -i 50 --record "$work/gone.csv" >"$work/summary" 2>"$work/err" &
soaker=$!
for _ in $(seq 100); do [ -f "$work/gone.csv" ] && [ "$(wc -l <"$work/gone.csv")" -ge 5 ] && break; sleep 0.05; done
rm -f "$work/gone.csv"
wait "$soaker" || rc=$?
stop_last_sim
if [ "$rc" -eq 5 ] && grep -qF "$work/gone.csv: the file was deleted" "$work/err" &&
    ! LC_ALL=C.UTF-8 grep -qP "$cjk" "$work/err" && grep -q '^recorded .*, the record failed$' "$work/summary"; then
    passed=$((passed + 1))
else
    fail "record deleted while soaking: exit $rc, $(cat "$work/summary" "$work/err")"
fi

# A developer's debug lines: on stderr when QT_LOGGING_RULES asks for them, none otherwise.
sim logged --values 12.3,20,27,60
env -u QT_MESSAGE_PATTERN QT_LOGGING_RULES="pmtest.serial.debug=true" \
    "$PMCLI" read "$work/logged" >/dev/null 2>"$work/debug.err" || true
env -u QT_MESSAGE_PATTERN -u QT_LOGGING_RULES "$PMCLI" read "$work/logged" >/dev/null 2>"$work/quiet.err" || true
stop_last_sim
if grep -q "^pmtest.serial: opened $work/logged as COM[0-9]* at 9600,N,8,1" "$work/debug.err" &&
    grep -q "^pmtest.serial: closed $work/logged" "$work/debug.err" &&
    ! grep -q "^pmtest.exchange" "$work/debug.err" && ! grep -q "^pmtest" "$work/quiet.err"; then
    passed=$((passed + 1))
else
    fail "debug lines: with the rule: $(cat "$work/debug.err"); without: $(cat "$work/quiet.err")"
fi

rows_end

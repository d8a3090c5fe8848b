#!/usr/bin/env bash
# pmcli's results in a database: SQLite, and a real PostgreSQL server the test starts itself.
# What a run keeps, where it says its results went, the spool taking over while the server
# is away and sending each run once when it is back, a wrong password, a newer schema, a full
# spool disk, and eight programs writing at once. Usage: pmcli_db_test.sh PMCLI PMSIM
# Each check is a condition and expect: a failed one is counted, and the test goes on.
set -uo pipefail
PMCLI=$1
PMSIM=$2
PY=/usr/bin/python3
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"
# shellcheck source=tests/support/postgres_server.sh
. "$(dirname "$0")/support/postgres_server.sh"
pass() { passed=$((passed + 1)); }
# expect NAME CONDITION-RESULT DETAIL: counts a check.
expect() { if [ "$2" -eq 0 ]; then pass; else fail "$1: $3"; fi; }

export HOME=$work/home PMTEST_DB_SPOOL=$work/home/spool.sqlite
mkdir -p "$HOME"
unset PGPASSWORD PGPASSFILE PGHOST PGUSER PGDATABASE

sim() {  # sim NAME: a good sensor at $work/NAME
    "$PMSIM" --link "$work/$1" --values 12.3,20,27,60 >/dev/null 2>&1 &
    pids+=($!)
    wait_for "$work/$1"
}
# sqlite FILE SQL: one value per line
sqlite() { "$PY" -c 'import sqlite3,sys
for r in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]): print("|".join("" if v is None else str(v) for v in r))' "$1" "$2"; }
# pmcli ARGS...: runs it, keeping its exit in rc and its streams in $work/out, $work/err.
rc=0
run() { rc=0; "$PMCLI" "$@" >"$work/out" 2>"$work/err" || rc=$?; }
spooled() { if [ -e "$PMTEST_DB_SPOOL" ]; then sqlite "$PMTEST_DB_SPOOL" "SELECT count(*) FROM runs"; else echo 0; fi; }

sim line
lite=$work/results.sqlite

# SQLite: the run, the unit's result and each exchange, and where they went.
run check "$work/line" -n 3 -i 100 --limit pm25=0:50 --db "sqlite:$lite" --station st-1 \
    --operator ann --unit S-001 --db-exchanges
expect "sqlite check" $? ""
[ "$rc" -eq 0 ] && grep -qx "pmcli: results: sent to sqlite:$lite" "$work/err"
expect "sqlite check says sent" $? "exit $rc, $(cat "$work/err")"
got=$(sqlite "$lite" "SELECT r.station, r.operator, r.command, r.exit_code, u.label, u.verdict, u.requests, u.good, u.worst_quantity, u.worst_value, (SELECT count(*) FROM exchanges e WHERE e.run_id = r.run_id AND e.verdict = 'ok' AND e.pm25 = 12.3) FROM runs r JOIN unit_results u ON u.run_id = r.run_id")
[ "$got" = "st-1|ann|check|0|S-001|pass|3|3|pm25|12.3|3" ]
expect "sqlite check's rows" $? "$got"
grep -q 'ann' <<<"$(sqlite "$lite" "SELECT options FROM runs")" && [ "$(sqlite "$lite" "SELECT version FROM schema_version")" = 1 ]
expect "the run's options and the schema's version" $? "$(sqlite "$lite" "SELECT options FROM runs")"

# A limit failed: the unit says so; without --db-exchanges no exchange is kept.
run check "$work/line" -n 2 -i 100 --limit humidity=0:55 --db "sqlite:$lite"
got=$(sqlite "$lite" "SELECT u.verdict, u.reason, r.exit_code, (SELECT count(*) FROM exchanges e WHERE e.run_id = r.run_id) FROM runs r JOIN unit_results u ON u.run_id = r.run_id WHERE r.exit_code = 1")
[ "$rc" -eq 1 ] && [ "$got" = "limit-failed|humidity 60.0 %RH outside 0:55 in exchange 1 of 2|1|0" ]
expect "sqlite failed check" $? "exit $rc, $got"

# A rig: one run, a result per sensor under its place and its rig file's label, and each
# sensor's exchanges under its place.
"$PMSIM" --values 12.3,20,27,60 --line --link "$work/ra" --sensor 1 --sensor 2=60,20,27,60 \
    --line --link "$work/rb" --sensor 1 --write-rig "$work/rig.ini" >/dev/null 2>&1 &
pids+=($!)
wait_for "$work/rig.ini"
run check --rig "$work/rig.ini" -n 2 -i 50 --limit pm25=0:50 --db "sqlite:$work/rig.sqlite" --db-exchanges
got=$(sqlite "$work/rig.sqlite" "SELECT u.unit, u.port, u.address, u.label, u.verdict, u.requests, (SELECT count(*) FROM exchanges e WHERE e.run_id = u.run_id AND e.unit = u.unit AND e.address = u.address), r.exit_code FROM unit_results u JOIN runs r USING (run_id) ORDER BY u.unit" | tr '\n' ' ')
[ "$rc" -eq 1 ] && [ "$got" = "0|$work/ra|1|L1-A1|pass|2|2|1 1|$work/ra|2|L1-A2|limit-failed|2|2|1 2|$work/rb|1|L2-A1|pass|2|2|1 " ]
expect "a rig's sensors" $? "exit $rc, $got"

# An evaluation: each unit's figures and the group's, per averaging, beside their targets.
mkdir -p "$work/colo"
"$PMSIM" --colocation "$work/colo" --units 3 --days 3 --period 60000 --seed 3 >/dev/null
run evaluate "$work/colo/record.csv" --reference "$work/colo/reference.csv" --db "sqlite:$work/eval.sqlite" --station lab
got=$(sqlite "$work/eval.sqlite" "SELECT r.command, r.station, r.exit_code, count(*), count(DISTINCT e.subject), sum(e.subject_kind = 'group'), sum(e.mark = 'met'), min(e.averaging) FROM runs r JOIN evaluations e USING (run_id)")
slope=$(sqlite "$work/eval.sqlite" "SELECT count(*) FROM evaluations WHERE metric = 'pm25 slope' AND subject_kind = 'unit' AND target_min IS NOT NULL AND target_max IS NOT NULL AND value BETWEEN target_min AND target_max AND mark = 'met'")
[ "$rc" -eq 0 ] && grep -q "results: sent" "$work/err" && [[ "$got" == "evaluate|lab|0|"* ]] && [ "$slope" -ge 3 ]
expect "an evaluation's figures" $? "exit $rc, $got, $slope slopes met, $(cat "$work/err")"
run evaluate "$work/colo/record.csv" --reference "$work/colo/reference.csv" --db-exchanges --db "sqlite:$work/eval.sqlite"
[ "$rc" -eq 2 ]
expect "evaluate takes no --db-exchanges" $? "exit $rc"

# Without --db nothing changes: the same output, and no spool.
"$PMCLI" check "$work/line" -n 2 -i 100 --limit pm25=0:50 >"$work/plain.out" 2>"$work/plain.err"
run check "$work/line" -n 2 -i 100 --limit pm25=0:50 --db "sqlite:$lite"
cmp -s "$work/plain.out" "$work/out" && [ ! -s "$work/plain.err" ] && [ "$(spooled)" = 0 ]
expect "the output is the same with --db" $? "$(cat "$work/plain.out" "$work/out" "$work/plain.err")"

# Bad options are refused, naming them.
for bad in "--db nosuch:x|--db: 'nosuch:x' is neither" "--db sqlite:|--db: 'sqlite:' names no file" \
    "--db postgresql://u:secret@host/db|holds a password" "--db postgresql://u@host:99999/db|not a port" \
    "--db postgresql://u@host/|names no database" "--db postgresql://u@host/db?sslmode=require;x|not an option" \
    "--station x|--station needs --db" "--db-exchanges|--db-exchanges needs --db" \
    "--db sqlite:$lite --station=|--station: an empty name"; do
    # shellcheck disable=SC2086
    run read "$work/line" ${bad%%|*}
    [ "$rc" -eq 2 ] && grep -qF -- "${bad#*|}" "$work/err" && ! grep -q secret "$work/err"
    expect "refused: ${bad%%|*}" $? "exit $rc, $(cat "$work/err")"
done

# A database whose folder is gone: the results wait in the spool, and are sent with db sync.
run soak "$work/line" --duration 0.5 -i 50 --db "sqlite:$work/later/r.sqlite" --db-exchanges --format json
requests=$("$PY" -c 'import json,sys; print(json.loads(open(sys.argv[1]).read())["requests"])' "$work/out")
[ "$rc" -eq 0 ] && grep -q "results: kept for later: $work/later: no such folder (in $PMTEST_DB_SPOOL)" "$work/err" && [ "$(spooled)" = 1 ]
expect "unreachable sqlite: kept" $? "exit $rc, $(cat "$work/err")"
run db sync --db "sqlite:$work/later/r.sqlite"
[ "$rc" -eq 3 ] && grep -q "runs stay in" "$work/err"
expect "db sync, still unreachable" $? "exit $rc, $(cat "$work/err")"
mkdir "$work/later"
run db sync --db "sqlite:$work/later/r.sqlite"
got=$(sqlite "$work/later/r.sqlite" "SELECT count(*), count(DISTINCT seq) FROM exchanges")
[ "$rc" -eq 0 ] && grep -q '^1 runs sent' "$work/out" && [ "$got" = "$requests|$requests" ] && [ "$(spooled)" = 0 ]
expect "db sync sends the kept run" $? "exit $rc, $got of $requests, $(cat "$work/out" "$work/err")"

# A schema newer than this program's is refused, and the results are kept.
sqlite "$lite" "SELECT 1" >/dev/null
"$PY" -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute("UPDATE schema_version SET version = 99"); c.commit()' "$lite"
before=$(sqlite "$lite" "SELECT count(*) FROM runs")
run check "$work/line" -n 1 --limit pm25=0:50 --db "sqlite:$lite"
[ "$rc" -eq 3 ] && grep -q "PASS" "$work/out" && grep -q "kept for later: its schema is version 99, newer than this program's 1" "$work/err" &&
    [ "$(sqlite "$lite" "SELECT count(*) FROM runs")" = "$before" ] && [ "$(spooled)" = 1 ]
expect "newer schema refused" $? "exit $rc, $(cat "$work/err")"
rm -f "$PMTEST_DB_SPOOL"*

# A full spool disk: the results are lost and said so (exit 5), the CSV record is whole.
# Files are limited to 16 KiB, a spool's first pages; the limit's signal is ignored so that
# a write beyond it fails as a full disk does.
rc=0
(trap '' XFSZ; ulimit -f 16; exec "$PMCLI" soak "$work/line" --duration 0.5 -i 50 --record "$work/rec.csv" \
    --db "postgresql://pmtest@%2Fnonexistent/none" --db-exchanges --format json) >"$work/out" 2>"$work/err" || rc=$?
rows=$("$PY" -c 'import json,sys; print(json.loads(open(sys.argv[1]).read())["record"]["rows"])' "$work/out")
lines=$(($(wc -l <"$work/rec.csv") - 1))
[ "$rc" -eq 5 ] && grep -q "results: lost: .*the spool $PMTEST_DB_SPOOL could not keep them" "$work/err" &&
    [ "$rows" -gt 0 ] && [ "$lines" = "$rows" ] && [ "$(tail -c 1 "$work/rec.csv" | od -An -c | tr -d ' ')" = '\n' ]
expect "full spool disk" $? "exit $rc, $rows rows, $lines lines, $(cat "$work/err")"
rm -f "$PMTEST_DB_SPOOL"*

# PostgreSQL: a server of the test's own.
pg_start && pg_sql -d postgres -c "CREATE DATABASE line" || { fail "no PostgreSQL server"; exit 1; }
pg=$(pg_url line)
export PGPASSWORD=$pg_password

run check "$work/line" -n 3 -i 100 --limit pm25=0:50 --db "$pg" --unit P-1 --db-exchanges
got=$(pg_sql -d line -c "SELECT u.verdict, u.label, u.requests, (SELECT count(*) FROM exchanges e WHERE e.run_id = r.run_id), r.exit_code FROM runs r JOIN unit_results u USING (run_id)")
[ "$rc" -eq 0 ] && grep -qx "pmcli: results: sent to $pg" "$work/err" && [ "$got" = "pass|P-1|3|3|0" ]
expect "postgresql check" $? "exit $rc, $got, $(cat "$work/err")"

# The password from ~/.pgpass, as every PostgreSQL client takes it.
unset PGPASSWORD
printf '*:*:line:pmtest:%s\n' "$pg_password" >"$HOME/.pgpass"
chmod 600 "$HOME/.pgpass"
run read "$work/line" --db "$pg"
[ "$rc" -eq 0 ] && grep -q "results: sent" "$work/err"
expect "password from ~/.pgpass" $? "exit $rc, $(cat "$work/err")"
rm "$HOME/.pgpass"

# A wrong password: a clear message, exit 3, the results kept; the next run sends them.
export PGPASSWORD=wrong-$pg_password
run check "$work/line" -n 1 --limit pm25=0:50 --db "$pg"
[ "$rc" -eq 3 ] && grep -q "^PASS" "$work/out" && grep -q "results: kept for later: .*password authentication failed" "$work/err" &&
    ! grep -rq -- "$pg_password" "$work/out" "$work/err" "$PMTEST_DB_SPOOL" && [ "$(spooled)" = 1 ]
expect "wrong password" $? "exit $rc, $(cat "$work/err")"
export PGPASSWORD=$pg_password
run read "$work/line" --db "$pg"
[ "$rc" -eq 0 ] && grep -q "results: sent to $pg; 1 earlier runs sent from the spool" "$work/err" && [ "$(spooled)" = 0 ] &&
    [ "$(pg_sql -d line -c "SELECT count(*) FROM runs WHERE command = 'check' AND exit_code = 3")" = 1 ]
expect "the next run sends the kept one" $? "exit $rc, $(cat "$work/err")"

# The server stopped in the middle of a soak: the spool takes over and nothing is lost; once
# the server is back, db sync sends the run once, and again sends nothing.
"$PMCLI" soak "$work/line" --duration 3 -i 40 --db "$pg" --db-exchanges --format json >"$work/soak.out" 2>"$work/soak.err" &
soak=$!
sleep 1.2
pg_stop
wait "$soak" || true
requests=$("$PY" -c 'import json,sys; print(json.loads(open(sys.argv[1]).read())["requests"])' "$work/soak.out")
grep -q "results: kept for later" "$work/soak.err" && [ "$(spooled)" = 1 ]
expect "server stopped mid-soak: kept" $? "$(cat "$work/soak.err")"
pg_start
run db sync --db "$pg"
got=$(pg_sql -d line -c "SELECT count(*), count(DISTINCT seq), min(seq), max(seq) FROM exchanges e JOIN runs r USING (run_id) WHERE r.command = 'soak'")
[ "$rc" -eq 0 ] && grep -q '^1 runs sent' "$work/out" && [ "$got" = "$requests|$requests|0|$((requests - 1))" ] && [ "$(spooled)" = 0 ] &&
    [ "$(pg_sql -d line -c "SELECT exit_code FROM runs WHERE command = 'soak'")" = 0 ]
expect "synced after the restart, nothing lost" $? "exit $rc, $got of $requests, spooled $(spooled), soak's exit code $(pg_sql -d line -c "SELECT exit_code FROM runs WHERE command = 'soak'"), $(cat "$work/out" "$work/err" "$work/soak.err")"
run db sync --db "$pg"
[ "$rc" -eq 0 ] && grep -q '^0 runs sent' "$work/out" &&
    [ "$(pg_sql -d line -c "SELECT count(*) FROM exchanges e JOIN runs r USING (run_id) WHERE r.command = 'soak'")" = "$requests" ]
expect "a second sync sends nothing" $? "exit $rc, $(cat "$work/out")"

# Eight programs at once, into a database none has seen yet: no row lost, none twice.
pg_sql -d postgres -c "CREATE DATABASE eight"
runs=()
for i in 1 2 3 4 5 6 7 8; do sim "s$i"; done
# All eight started together, so that they meet over creating the tables too.
for i in 1 2 3 4 5 6 7 8; do
    "$PMCLI" soak "$work/s$i" --duration 1.5 -i 80 --db "$(pg_url eight)" --unit "U$i" --db-exchanges --format json >"$work/eight$i.out" 2>"$work/eight$i.err" &
    runs+=($!)
done
total=0
for i in "${!runs[@]}"; do
    wait "${runs[$i]}" || fail "eight at once: program $((i + 1)) exit $?: $(cat "$work/eight$((i + 1)).err")"
    total=$((total + $("$PY" -c 'import json,sys; print(json.loads(open(sys.argv[1]).read())["requests"])' "$work/eight$((i + 1)).out")))
done
got=$(pg_sql -d eight -c "SELECT (SELECT count(*) FROM runs), (SELECT count(*) FROM unit_results), (SELECT count(DISTINCT label) FROM unit_results), (SELECT count(*) FROM exchanges), (SELECT count(*) FROM (SELECT DISTINCT run_id, seq FROM exchanges) d), (SELECT sum(requests) FROM unit_results)")
[ "$got" = "8|8|8|$total|$total|$total" ] && grep -l "results: sent" "$work"/eight*.err | wc -l | grep -qx 8
expect "eight at once" $? "$got, wanted 8 runs and $total exchanges"

rows_end pmcli_db_test

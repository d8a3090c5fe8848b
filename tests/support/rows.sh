# Sourced by the shell tests that run a table of named rows: the rows' tally, a failure said
# and counted, a wait for a file a process makes, and the tally's last line and exit status.
failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; echo "no $1" >&2; exit 1; }
# rows_end [NAME]: prints the tally (after NAME: when given); fails when a row failed.
rows_end() {
    echo "${1:+$1: }$passed passed, $failures failed"
    [ "$failures" -eq 0 ]
}

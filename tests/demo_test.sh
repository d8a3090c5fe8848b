#!/usr/bin/env bash
# ./run demo as a user meets it: however the demo ends (the window closed, SIGTERM to ./run,
# options the simulator refuses), it ends at once and leaves no simulator, no window and no
# temporary folder behind.
#   demo_test.sh RUN PROGRAMS   (the ./run script and the folder holding pmtest and pmsim)
set -euo pipefail
RUN=$1
PROGRAMS=$2
work=$(mktemp -d)
runner=""
cleanup() {
    [ -z "$runner" ] || kill "$runner" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done; fail "no $1"; }

# The demo runs these: the real programs, each recording its process id first. The window
# closes by itself after WINDOW_SECONDS, as a user closing it does (its process ends).
mkdir "$work/programs" "$work/tmp"
cat >"$work/programs/pmsim" <<SH
#!/bin/sh
echo \$\$ >"$work/sim.pid"
exec "$PROGRAMS/pmsim" "\$@"
SH
cat >"$work/programs/pmtest" <<SH
#!/bin/sh
echo \$\$ >"$work/window.pid"
echo "\$@" >"$work/window.args"
[ "\${1:-}" != --rig ] || grep -c '^\[sensor ' "\$2" >"$work/rig.sensors"
exec timeout -s TERM "\$WINDOW_SECONDS" "$PROGRAMS/pmtest" "\$@"
SH
chmod +x "$work/programs/pmsim" "$work/programs/pmtest"
export PMTEST_DEMO_PROGRAMS=$work/programs TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen

expect_nothing_left() {  # expect_nothing_left CASE
    local pid
    for f in sim.pid window.pid; do
        [ -f "$work/$f" ] || continue
        pid=$(cat "$work/$f")
        if kill -0 "$pid" 2>/dev/null; then fail "$1: process $pid ($f) still runs"; fi
    done
    [ -z "$(ls -A "$work/tmp")" ] || fail "$1: left behind: $(ls -A "$work/tmp")"
    if grep -q "unbound variable" "$work/err"; then fail "$1: $(cat "$work/err")"; fi
    rm -f "$work/sim.pid" "$work/window.pid"
}

# The window is closed: the demo ends with the window's status.
status=0
WINDOW_SECONDS=1 "$RUN" demo --values 12.3,20,27,60 2>"$work/err" || status=$?
[ "$status" -eq 124 ] || fail "window closed: status $status, $(cat "$work/err")"
grep -q "simulated sensor on $work/tmp/.*/pmsim-port, shown as COM1" "$work/err" ||
    fail "window closed: $(cat "$work/err")"
[ -s "$work/sim.pid" ] && [ -s "$work/window.pid" ] || fail "window closed: nothing ran"
expect_nothing_left "window closed"

# SIGTERM to ./run while the window is open ends the demo at once, not when the window closes.
WINDOW_SECONDS=300 "$RUN" demo 2>"$work/err" &
runner=$!
wait_for "$work/window.pid"
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
runner=""
[ "$status" -eq 143 ] || fail "SIGTERM: status $status, $(cat "$work/err")"
expect_nothing_left "SIGTERM"

# Options the simulator refuses: it exits, and the demo with it, without waiting for it.
status=0
WINDOW_SECONDS=300 "$RUN" demo --bogus 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "--bogus: status $status"
grep -q "pmsim: .*bogus" "$work/err" || fail "--bogus: no reason given: $(cat "$work/err")"
grep -q "the simulated sensor exited" "$work/err" || fail "--bogus: $(cat "$work/err")"
[ ! -e "$work/window.pid" ] || fail "--bogus: the window was started"
expect_nothing_left "--bogus"
# The rig demo: the window opens 多路测试 with twelve sensors on three lines, and however it
# ends it leaves nothing behind.
status=0
WINDOW_SECONDS=2 "$RUN" demo --rig 2>"$work/err" || status=$?
[ "$status" -eq 124 ] || fail "rig: status $status, $(cat "$work/err")"
grep -q "three simulated lines of four sensors each" "$work/err" || fail "rig: $(cat "$work/err")"
grep -q "^--rig $work/tmp/.*/demo.rig$" "$work/window.args" || fail "rig: $(cat "$work/window.args")"
[ "$(cat "$work/rig.sensors")" -eq 12 ] || fail "rig: $(cat "$work/rig.sensors") sensors"
expect_nothing_left "rig"
echo "demo: 4 passed, 0 failed"

#!/usr/bin/env bash
# Runs every benchmark several times and writes the medians, beside their anchors measured in
# the same run, to docs/performance.md. Usage: bench/report.sh BUILD_DIR [OUTPUT]
set -euo pipefail
bin=$1/bin
out=${2:-docs/performance.md}
runs=${RUNS:-5}
cost_seconds=${COST_SECONDS:-60}
cost_runs=${COST_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# repeat_run NAME RUN TIMES COMMAND...: one run's key=value lines go to NAME.<run>
repeat_run() {
    local name=$1 i=$2 times=$3
    shift 3
    echo "bench: $name, run $i of $times" >&2
    if ! "$@" >"$work/$name.$i" 2>"$work/stderr"; then
        echo "bench: $name, run $i failed:" >&2
        tail -n 20 "$work/stderr" >&2
        exit 1
    fi
}
# repeat NAME TIMES COMMAND...: each run's key=value lines go to NAME.<run>
repeat() {
    local name=$1 times=$2
    shift 2
    for i in $(seq "$times"); do
        repeat_run "$name" "$i" "$times" "$@"
    done
}
# median KEY NAME: the median of KEY over NAME's runs
median() {
    cat "$work/$2".* | sed -n "s/^$1=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# total KEY NAME: the sum of KEY over NAME's runs
total() { cat "$work/$2".* | sed -n "s/^$1=//p" | awk '{ t += $1 } END { print t + 0 }'; }
# spread KEY ANCHOR_KEY NAME: the lowest and highest ratio of KEY to ANCHOR_KEY within one run
spread() {
    for f in "$work/$3".*; do
        awk -v a="$(sed -n "s/^$1=//p" "$f")" -v b="$(sed -n "s/^$2=//p" "$f")" \
            'BEGIN { printf "%.2f\n", a / b }'
    done | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s to %s", lo, hi }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "met" : "missed") }'; }

# On an X server of its own (Xvfb), without an accessibility bridge, as a shown window is.
on_x() {
    env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
}

# The window's round trip and libmodbus's in turns, so that both see the machine as it is then.
for i in $(seq "$runs"); do
    repeat_run roundtrip "$i" "$runs" "$bin/pmtest_bench" roundtrip 10000
    repeat_run libmodbus "$i" "$runs" "$bin/pmtest_bench" libmodbus 10000
    repeat_run roundtrip_cold "$i" "$runs" "$bin/pmtest_bench" roundtrip-cold 2000
    repeat_run libmodbus_cold "$i" "$runs" "$bin/pmtest_bench" libmodbus-cold 2000
done
repeat roundtrip_record "$runs" "$bin/pmtest_bench" roundtrip-record 10000
repeat wire "$runs" "$bin/pmtest_bench" wire 50
repeat startup "$runs" on_x "$bin/pmtest_bench" startup 15 "$bin/startup_probe_pmtest" \
    "$bin/startup_probe_bare" "$bin/startup_probe_label"
repeat shown "$cost_runs" on_x "$bin/pmtest_bench" cost "$bin/pmsim" "$cost_seconds" shown
repeat hidden "$cost_runs" env QT_QPA_PLATFORM=offscreen \
    "$bin/pmtest_bench" cost "$bin/pmsim" "$cost_seconds" hidden
repeat monitor "$cost_runs" on_x "$bin/pmtest_bench" cost "$bin/pmsim" "$cost_seconds" monitor
repeat record "$cost_runs" on_x "$bin/pmtest_bench" cost "$bin/pmsim" "$cost_seconds" record
repeat stalled "$cost_runs" env QT_QPA_PLATFORM=offscreen "$bin/pmtest_bench" stalled "$bin/pmsim" 30
repeat day "$cost_runs" env QT_QPA_PLATFORM=offscreen "$bin/pmtest_bench" day-memory
repeat bare_memory "$runs" env QT_QPA_PLATFORM=offscreen "$bin/pmtest_bench" bare-memory
repeat pmcli "$cost_runs" "$(dirname "$0")/pmcli_bench.sh" "$bin/pmcli" "$bin/pmsim" 20
repeat results "$cost_runs" "$(dirname "$0")/results_bench.sh" "$bin/pmcli" "$bin/pmsim" 20
repeat rig "$cost_runs" "$(dirname "$0")/rig_bench.sh" "$bin/pmcli" "$bin/pmsim" 20
# A month of rows is written once: about 3.5 GB in a temporary folder, removed after.
repeat evaluate 1 "$(dirname "$0")/evaluate_bench.sh" "$bin/pmcli" "$bin/pmsim" 30
repeat rig_window "$cost_runs" on_x "$bin/rig_window_bench" "$bin/pmsim" "$cost_seconds"
repeat rig_window_wandering "$cost_runs" on_x "$bin/rig_window_bench" "$bin/pmsim" "$cost_seconds" wandering

rt50=$(median roundtrip_p50_ms roundtrip)
rt99=$(median roundtrip_p99_ms roundtrip)
lm50=$(median libmodbus_p50_ms libmodbus)
cold50=$(median roundtrip_cold_p50_ms roundtrip_cold)
lmcold50=$(median libmodbus_cold_p50_ms libmodbus_cold)
lm99=$(median libmodbus_p99_ms libmodbus)
wire50=$(median wire_p50_ms wire)
wiremin=$(median wire_min_ms wire)
wire_ideal=$(awk 'BEGIN { printf "%.2f", (9 + 3.5 + 3.5 + 13) * 10 / 9600 * 1000 }')
up=$(median startup_probe_pmtest_ms startup)
bare=$(median startup_probe_bare_ms startup)
label=$(median startup_probe_label_ms startup)
poll=$(median polling_cpu_percent shown)
idle=$(median idle_cpu_percent shown)
rss=$(median peak_rss_mib shown)
per=$(median cpu_us_per_request shown)
mb_per=$(median mbpoll_cpu_us_per_request shown)
hid=$(median cpu_us_per_request hidden)
mb_hid=$(median mbpoll_cpu_us_per_request hidden)
spread_shown=$(spread cpu_us_per_request mbpoll_cpu_us_per_request shown)
spread_hid=$(spread cpu_us_per_request mbpoll_cpu_us_per_request hidden)
bare_hid=$(median bare_qt_cpu_us_per_request hidden)
bare_wk=$(median bare_qt_wakeups_per_request hidden)
floor_hid=$(median floor_cpu_us_per_request hidden)
wk_shown=$(median wakeups_per_request shown)
wk_hidden=$(median wakeups_per_request hidden)
mb_wk=$(median mbpoll_wakeups_per_request hidden)
replies_shown=$(total replies shown)
replies_hidden=$(total replies hidden)
requests_shown=$(total requests shown)
requests_hidden=$(total requests hidden)
at_most() { verdict "$(awk -v a="$1" -v b="$2" -v k="$3" 'BEGIN{print a<=k*b}')"; }
poll_monitor=$(median polling_cpu_percent monitor)
failed_monitor=$(total failed monitor)
exchanges_monitor=$(total exchanges monitor)
failed_shown=$(total failed shown)
exchanges_shown=$(total exchanges shown)
failed_stalled=$(total stalled_failed stalled)
exchanges_stalled=$(total stalled_exchanges stalled)
growth_other=$(median other_heap_growth_kib_per_s monitor)
growth_heap=$(median heap_growth_kib_per_s monitor)
growth_points=$(median trend_points_kib_per_s monitor)
day_start=$(median day_rss_start_mib day)
day_filled=$(median day_rss_filled_mib day)
day_end=$(median day_rss_end_mib day)
day_growth=$(median day_rss_growth_mib day)
day_heap=$(median day_heap_growth_mib day)
day_trend=$(median day_trend_mib day)
day_points=$(median day_trend_points day)
day_table=$(median day_table_mib day)
day_feed=$(median day_feed_s day)
noise_table=$(median noise_table_mib day)
noise_growth=$(median noise_rss_growth_mib day)
bare_rss=$(median bare_rss_mib bare_memory)
# Recording on beside recording off, taken in turns within each run.
rt50_record=$(median roundtrip_record_p50_ms roundtrip_record)
rt99_record=$(median roundtrip_record_p99_ms roundtrip_record)
rt50_off=$(median roundtrip_p50_ms roundtrip_record)
rt99_off=$(median roundtrip_p99_ms roundtrip_record)
poll_record=$(median polling_cpu_percent_record record)
per_record=$(median cpu_us_per_request_record record)
per_off=$(median cpu_us_per_request record)
per_bare=$(median cpu_us_per_request_bare_write record)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
mem=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
{
    echo "# Performance"
    echo
    echo "Made by \`./run bench\` on $(date -u +%Y-%m-%d): $cpu, $(nproc) cores, $mem," \
        "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6)."
    echo "Each figure is the median over $runs runs ($cost_runs for the machine cost), measured"
    echo "beside its anchor in the same run. Release build. Where a ratio is followed by its runs,"
    echo "those are the lowest and highest ratio of the window to mbpoll within a single run."
    echo
    echo "| figure | pmtest | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| round trip p50, request handler to four values, instant line, 10 000 cycles | $rt50 ms | libmodbus \`modbus_read_registers\` $lm50 ms | $(ratio "$rt50" "$lm50") | ≤ 1.2 | $(at_most "$rt50" "$lm50" 1.2) |"
    echo "| round trip p99 | $rt99 ms | libmodbus $lm99 ms | $(ratio "$rt99" "$lm99") | ≤ 1.2 | $(at_most "$rt99" "$lm99" 1.2) |"
    echo "| round trip p50 with the caches made cold before each cycle (64 MiB written over), 2000 cycles | $cold50 ms | libmodbus the same way $lmcold50 ms | $(ratio "$cold50" "$lmcold50") | | |"
    echo "| request to values at 9600 baud, p50 (minimum $wiremin ms) | $wire50 ms | wire minimum $wire_ideal ms | $(ratio "$wire50" "$wire_ideal") | ≤ 1.05 | $(at_most "$wire50" "$wire_ideal" 1.05) |"
    echo "| CPU a request, polling at 50 ms, window shown (Xvfb), reply paced at 9600 baud, ${cost_seconds} s | $per µs ($poll % of a core) | mbpoll at the same time $mb_per µs | $(ratio "$per" "$mb_per") (runs $spread_shown) | ≤ 1.5 | $(at_most "$per" "$mb_per" 1.5) |"
    echo "| the same, window never shown | $hid µs | mbpoll at the same time $mb_hid µs | $(ratio "$hid" "$mb_hid") (runs $spread_hid) | ≤ 1.1 | $(at_most "$hid" "$mb_hid" 1.1) |"
    echo "| the same, never shown, beside the least a Qt program pays | $hid µs | a bare QSerialPort poller at the same time $bare_hid µs | $(ratio "$hid" "$bare_hid") | ≤ 1.0 | $(at_most "$hid" "$bare_hid" 1.0) |"
    echo "| that bare Qt poller, beside mbpoll | $bare_hid µs | mbpoll $mb_hid µs | $(ratio "$bare_hid" "$mb_hid") | | |"
    echo "| the same, never shown, beside its two wake-ups alone | $hid µs | a thread that only sleeps as the window does, at the same time $floor_hid µs | $(ratio "$hid" "$floor_hid") | | |"
    echo "| wake-ups a request (voluntary context switches of every thread), shown / never shown | $wk_shown / $wk_hidden | mbpoll $mb_wk, bare Qt poller $bare_wk | | | |"
    echo "| replies while the CPU was measured (the window's receive events), shown / never shown | $replies_shown of $requests_shown / $replies_hidden of $requests_hidden requests | | | all, but for a request in flight at either end of a run | $(verdict "$(awk -v a="$replies_shown" -v b="$requests_shown" -v c="$replies_hidden" -v d="$requests_hidden" -v n="$cost_runs" 'BEGIN{print b - a <= n && d - c <= n}')") |"
    echo "| CPU with the window shown and idle, ${cost_seconds} s | $idle % of a core | | | < 0.05 % | $(verdict "$(awk -v a="$idle" 'BEGIN{print a<0.05}')") |"
    echo "| CPU while polling at 50 ms with the monitor open (Xvfb), ${cost_seconds} s | $poll_monitor % of a core | the window alone $poll % | $(ratio "$poll_monitor" "$poll") | ≤ 2 | $(at_most "$poll_monitor" "$poll" 2) |"
    echo "| exchanges failed while polling a fault-free sensor at 50 ms with the monitor open (Xvfb; its trend and table as after ten minutes), ${cost_seconds} s × $cost_runs | $failed_monitor of $exchanges_monitor | the window alone $failed_shown of $exchanges_shown | | 0 | $(verdict "$(awk -v a="$failed_monitor" -v b="$exchanges_monitor" 'BEGIN{print (a == 0 && b > 1000)}')") |"
    echo "| the same, the loop stalled 40 ms every 780 ms (as a slow redraw stalls it), offscreen, 30 s × $cost_runs | $failed_stalled of $exchanges_stalled | | | 0 | $(verdict "$(awk -v a="$failed_stalled" -v b="$exchanges_stalled" 'BEGIN{print (a == 0 && b > 1000)}')") |"
    echo "| memory kept while polling with the monitor open, ${cost_seconds} s: allocated, and of it not the trend's nor the table's | $growth_heap KiB/s, $growth_other KiB/s | the trend's points, 20 bytes each, $growth_points KiB/s | | | |"
    echo "| resident memory after a day of 50 ms polling with the monitor open (1 728 000 exchanges fed, time sped up; $day_points points in the trend) | $day_end MiB (at ten minutes $day_filled MiB) | the monitor just opened $day_start MiB, a bare Qt window $bare_rss MiB | $(ratio "$day_end" "$bare_rss") | | |"
    echo "| of it, grown over the day after ten minutes: resident / allocated | $day_growth / $day_heap MiB | the trend's points $day_trend MiB, the table $day_table MiB | $(ratio "$day_growth" "$day_trend") | ≤ 1.2 × the trend's | $(at_most "$day_growth" "$day_trend" 1.2) |"
    echo "| the table refilled with replies followed by 4000 bytes of noise (10 000 rows) | $noise_table MiB held, $noise_growth MiB more resident | | | < 60 MiB | $(verdict "$(awk -v a="$noise_growth" 'BEGIN{print a < 60}')") |"
    echo "| round trip p50 with every exchange recorded to CSV | $rt50_record ms | recording off $rt50_off ms | $(ratio "$rt50_record" "$rt50_off") | ≤ 1.05 | $(at_most "$rt50_record" "$rt50_off" 1.05) |"
    echo "| round trip p99 with recording | $rt99_record ms | recording off $rt99_off ms | $(ratio "$rt99_record" "$rt99_off") | ≤ 1.05 | $(at_most "$rt99_record" "$rt99_off" 1.05) |"
    echo "| CPU a request while polling at 50 ms with recording (Xvfb), ${cost_seconds} s in turns | $per_record µs ($poll_record % of a core) | recording off, with a bare write() of a row's length an exchange $per_bare µs | $(ratio "$per_record" "$per_bare") | ≤ 1.05 | $(at_most "$per_record" "$per_bare" 1.05) |"
    echo "| the same, for comparison | | recording off $per_off µs | $(ratio "$per_record" "$per_off") | | |"
    echo "| peak resident memory | $rss MiB | | | < 60 MiB | $(verdict "$(awk -v a="$rss" 'BEGIN{print a<60}')") |"
    echo "| start-up, exec to the first frame (Xvfb) | $up ms | bare Qt window with one label of Chinese text $label ms | $(ratio "$up" "$label") | ≤ 1.5 | $(at_most "$up" "$label" 1.5) |"
    echo "| start-up, for comparison | | bare Qt window $bare ms | $(ratio "$up" "$bare") | | |"
    echo
    echo "How each is measured: \`bench/pmtest_bench.cpp\` (the modes are listed at its top) and"
    echo "\`bench/startup_probe.cpp\`. The round trip starts before the click on 单次 and ends when"
    echo "the receive handler has written the four boxes; the simulated sensor runs on a thread of"
    echo "the same process for both the window and libmodbus, on a pseudo-terminal. The wire"
    echo "figure is the same round trip against a sensor that paces its reply at 9600 baud; its"
    echo "minimum is the request, the reply and two silences of 3.5 characters at 10 bits each."
    echo "The cold round trips write over 64 MiB before each cycle (timed apart from it), as the"
    echo "machine's other work does between two polls 50 ms apart: what a cycle costs when its"
    echo "code and data must come from memory again, the most of a request's CPU on this machine."
    echo "The machine cost runs \`pmsim\` as a process of its own (paced at 9600 baud), so that"
    echo "only the window's CPU (every thread, user and system) is counted; over the same seconds"
    echo "mbpoll polls a second \`pmsim\` every 50 ms, and its CPU is read from wait4(); a bare"
    echo "Qt poller (\`pmtest_bench bare-qt\`: a QSerialPort written every 50 ms and read on"
    echo "readyRead, nothing judged or shown, on the same event loop as the window) polls a third"
    echo "and reads its own CPU over the same seconds. The wake floor (\`pmtest_bench wake-floor\`)"
    echo "is a thread that does nothing but sleep until 31 ms and 50 ms after each tick, as the"
    echo "window never shown does (its reply is due 31 ms after the request): what two wake-ups a"
    echo "request cost on this machine by themselves. The window's measurement starts 300 ms after"
    echo "these three are started, and counts its replies (receive events) beside its requests."
    echo "Shown, the window runs on Xvfb through Qt's xcb platform, without an accessibility bridge;"
    echo "never shown, on the offscreen platform. Start-up is the wall time from posix_spawn to"
    echo "the process's exit on its first paint event, 15 starts of each probe interleaved, on Xvfb."
    echo "With the monitor open its trend and table are first filled with ten minutes of exchanges,"
    echo "so that each redraw costs what it costs in daily use; every exchange judged while the CPU"
    echo "is measured is counted, and a failed one is one the table shows red."
    echo "A day's memory (\`pmtest_bench day-memory\`, offscreen) feeds a day's exchanges to the"
    echo "monitor as the tracker gives them, a simulated 50 ms apart, in about $day_feed s: the table"
    echo "flushed and the trend redrawn every simulated 100 s. Resident memory is read from"
    echo "\`/proc/self/statm\`, what is allocated from \`mallinfo2()\`; the bare Qt window is a"
    echo "process of its own, offscreen too."
    echo "Recording is measured in one window, in turns within each run (500 cycles each for the"
    echo "round trip; a second each for the CPU): recording off, recording on, and for the CPU also"
    echo "recording off with a bare \`write()\` of a line of a row's length to a file in the same"
    echo "folder after each exchange: the least that a row written through after every exchange"
    echo "costs the kernel."
    pc_wire=$(median pmcli_wire_minimum_ms pmcli)
    pc50=$(printf "%.3f" "$(median pmcli_latency_p50_ms pmcli)")
    pc99=$(printf "%.3f" "$(median pmcli_latency_p99_ms pmcli)")
    pc_cpu=$(median pmcli_cpu_us_per_request pmcli)
    pc_mb=$(median mbpoll_cpu_us_per_request pmcli)
    echo
    echo "## pmcli"
    echo
    echo "| figure | pmcli | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| \`pmcli soak\` request to values at 9600 baud, p50 (p99 $pc99 ms) | $pc50 ms | wire minimum $pc_wire ms | $(ratio "$pc50" "$pc_wire") | ≤ 1.05 | $(at_most "$pc50" "$pc_wire" 1.05) |"
    echo "| CPU a request, polling for 20 s, start-up included | $pc_cpu µs | mbpoll $pc_mb µs | $(ratio "$pc_cpu" "$pc_mb") | ≤ 1 | $(at_most "$pc_cpu" "$pc_mb" 1) |"
    echo
    echo "Measured by \`bench/pmcli_bench.sh\`: each program polls a \`pmsim\` of its own, paced at"
    echo "9600 baud, pmcli every 40 ms and mbpoll 10 ms after each reply (about the same period)."
    rb_csv=$(median csv_cpu_us_per_request results)
    rb_none=$(median none_cpu_us_per_request results)
    rb_lite=$(median sqlite_cpu_us_per_request results)
    rb_pg=$(median postgresql_cpu_us_per_request results)
    rb_pg_server=$(median postgresql_server_cpu_us_per_request results)
    rb_idle_server=$(median none_server_cpu_us_per_request results)
    rb_check=$(median check_to_postgresql_ms_median results)
    rb_check_max=$(median check_to_postgresql_ms_max results)
    echo
    echo "## The results database"
    echo
    echo "| figure | with it | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| pmcli's CPU an exchange, every exchange to SQLite | $rb_lite µs | the CSV record $rb_csv µs | $(ratio "$rb_lite" "$rb_csv") | ≤ 1.5 | $(at_most "$rb_lite" "$rb_csv" 1.5) |"
    echo "| pmcli's CPU an exchange, every exchange to PostgreSQL | $rb_pg µs | the CSV record $rb_csv µs | $(ratio "$rb_pg" "$rb_csv") | ≤ 2 | $(at_most "$rb_pg" "$rb_csv" 2) |"
    echo "| the same with the server's CPU (idle: $rb_idle_server µs) | $(awk -v a="$rb_pg" -v b="$rb_pg_server" 'BEGIN { printf "%.2f", a + b }') µs | the CSV record $rb_csv µs | $(ratio "$(awk -v a="$rb_pg" -v b="$rb_pg_server" 'BEGIN { print a + b }')" "$rb_csv") | | |"
    echo "| a check's verdict to its results in PostgreSQL, median of 20 (max $rb_check_max ms) | $rb_check ms | | | ≤ 50 ms | $(at_most "$rb_check" 50 1) |"
    echo
    echo "Measured by \`bench/results_bench.sh\`: \`pmcli soak\` polls a \`pmsim\` every 40 ms, in"
    echo "turns with no record ($rb_none µs an exchange), the CSV record, every exchange to a SQLite file"
    echo "and to a PostgreSQL server on a Unix socket, started by the bench; the CPU is read from"
    echo "\`/proc/PID/task/*/schedstat\` from the second second to the last but one, start-up and end left"
    echo "out. The server's CPU is that of all its processes, background ones too. A check's delay is"
    echo "from its verdict on standard output to the program's end, after its results are committed."
    rig_wire=$(median rig_wire_exchanges_per_s rig)
    rig_low=$(median rig_lowest_line_exchanges_per_s rig)
    rig_cpu=$(median rig_cpu_us_per_exchange rig)
    rig_mb=$(median mbpoll_rig_cpu_us_per_exchange rig)
    rig_kib=$(median rig_kib_per_sensor rig)
    rig_peak=$(median rig_peak_kib_64_sensors rig)
    rig_before=$(median rig_other_lines_exchanges_per_s_before rig)
    rig_muted=$(median rig_other_lines_exchanges_per_s_muted rig)
    echo
    echo "## A rig: 8 lines × 8 sensors"
    echo
    echo "| figure | pmcli | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| exchanges a second on the slowest of 8 lines at 9600 baud, 8 sensors each, polled back to back, 20 s | $rig_low | what the wire allows $rig_wire | $(ratio "$rig_low" "$rig_wire") | ≥ 0.95 | $(verdict "$(awk -v a="$rig_low" -v b="$rig_wire" 'BEGIN{print (a >= 0.95 * b)}')") |"
    echo "| CPU an exchange, 64 sensors, start-up included | $rig_cpu µs | mbpoll polling 8 addresses of one such line $rig_mb µs | $(ratio "$rig_cpu" "$rig_mb") | ≤ 1 | $(at_most "$rig_cpu" "$rig_mb" 1) |"
    echo "| exchanges a second on lines 2 to 8 while a sensor of line 1 answers nothing | $rig_muted | the same lines, every sensor answering, $rig_before | $(ratio "$rig_muted" "$rig_before") | ≥ 0.99 | $(verdict "$(awk -v a="$rig_muted" -v b="$rig_before" 'BEGIN{print (a >= 0.99 * b)}')") |"
    echo "| memory a sensor costs: peak resident size with 64 sensors less that with one, over 63 | $rig_kib KiB | 64 sensors in all $rig_peak KiB | | | |"
    echo
    echo "Measured by \`bench/rig_bench.sh\`: one \`pmsim\` serves the 8 lines (\`--line\`, with"
    echo "\`--write-rig\` for the rig file), one \`pmcli soak --rig\` polls them (\`-i 1\`: each round at"
    echo "once after the last); the wire allows a request, its reply and the two silences of 3.5"
    echo "characters, 28 characters of 10 bits. mbpoll polls its own such line 10 ms after each round."
    ev_rows=$(median evaluate_rows evaluate)
    ev_mib=$(median evaluate_mib evaluate)
    ev_s=$(median evaluate_s evaluate)
    ev_awk=$(median awk_s evaluate)
    ev_awk_name=$(sed -n 's/^awk_name=//p' "$work"/evaluate.1)
    ev_rss=$(median evaluate_rss_mib evaluate)
    ev_tenth=$(median evaluate_tenth_rss_mib evaluate)
    echo
    echo "## pmcli evaluate"
    echo
    echo "| figure | pmcli evaluate | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| a month of 1-second polling of 8 units ($ev_rows rows, $ev_mib MiB), 1 h and 24 h, one pass | $ev_s s | $ev_awk_name summing one column of the same file $ev_awk s | $(ratio "$ev_s" "$ev_awk") | < 1 | $(verdict "$(awk -v a="$ev_s" -v b="$ev_awk" 'BEGIN{print a<b}')") |"
    echo "| its peak resident memory | $ev_rss MiB | the same month polled every 10 s (a tenth of the rows, the same intervals) $ev_tenth MiB | $(ratio "$ev_rss" "$ev_tenth") | ≤ 1.1 | $(at_most "$ev_rss" "$ev_tenth" 1.1) |"
    echo
    echo "Measured by \`bench/evaluate_bench.sh\` on a data set \`pmsim --colocation\` writes, in"
    echo "one run: the file read once before, so that both programs find it in the page cache."
    rw_cpu=$(median rig_cpu_us_per_exchange rig_window)
    rw_mb=$(median mbpoll_cpu_us_per_request rig_window)
    rw_rate=$(median rig_exchanges_per_second rig_window)
    rw_paints=$(median rig_paints_per_second rig_window)
    rww_cpu=$(median rig_cpu_us_per_exchange rig_window_wandering)
    rww_mb=$(median mbpoll_cpu_us_per_request rig_window_wandering)
    rww_rate=$(median rig_exchanges_per_second rig_window_wandering)
    rww_paints=$(median rig_paints_per_second rig_window_wandering)
    echo
    echo "## The rig window"
    echo
    echo "| figure | 多路测试 | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| CPU an exchange, shown (Xvfb), 64 sensors on 8 lines at 9600 baud, $cost_seconds s | $rw_cpu µs ($rw_rate exchanges a second) | mbpoll \`-a 1:8\` at the same time $rw_mb µs | $(ratio "$rw_cpu" "$rw_mb") (runs $(spread rig_cpu_us_per_exchange mbpoll_cpu_us_per_request rig_window)) | ≤ 1.5 | $(at_most "$rw_cpu" "$rw_mb" 1.5) |"
    echo "| frames of the table a second | $rw_paints | | | ≤ 5.5 | $(at_most "$rw_paints" 1 5.5) |"
    echo "| CPU an exchange, the same with values that wander (every value cell changes) | $rww_cpu µs ($rww_rate exchanges a second) | mbpoll \`-a 1:8\` at the same time $rww_mb µs | $(ratio "$rww_cpu" "$rww_mb") (runs $(spread rig_cpu_us_per_exchange mbpoll_cpu_us_per_request rig_window_wandering)) | ≤ 1.5 | $(at_most "$rww_cpu" "$rww_mb" 1.5) |"
    echo "| frames of the table a second, values that wander | $rww_paints | | | ≤ 5.5 | $(at_most "$rww_paints" 1 5.5) |"
    echo
    echo "Measured by \`rig_window_bench\`: the rig window shown with 64 simulated sensors (one"
    echo "\`pmsim\` serving 8 lines of 8), every line polled back to back; mbpoll polls 8 addresses"
    echo "of a ninth such line, 11 ms between its rounds, over the same seconds. A frame repaints"
    echo "only the cells whose text or colour changed: with fixed values that is mostly the"
    echo "counts, with values that wander (\`wandering\`) every value cell."
    cat "$(dirname "$0")/analysis.md"
} >"$out"
cat "$out"

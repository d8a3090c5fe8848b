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

# repeat NAME TIMES COMMAND...: each run's key=value lines go to NAME.<run>
repeat() {
    local name=$1 times=$2
    shift 2
    for i in $(seq "$times"); do
        echo "bench: $name, run $i of $times" >&2
        "$@" >"$work/$name.$i" 2>/dev/null
    done
}
# median KEY NAME: the median of KEY over NAME's runs
median() {
    cat "$work/$2".* | sed -n "s/^$1=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "met" : "missed") }'; }

repeat roundtrip "$runs" "$bin/pmtest_bench" roundtrip 10000
repeat roundtrip_record "$runs" "$bin/pmtest_bench" roundtrip-record 10000
repeat libmodbus "$runs" "$bin/pmtest_bench" libmodbus 10000
repeat wire "$runs" "$bin/pmtest_bench" wire 50
repeat startup "$runs" "$bin/pmtest_bench" startup "$bin/startup_probe_pmtest" 20
repeat startup_bare "$runs" "$bin/pmtest_bench" startup "$bin/startup_probe_bare" 20
repeat startup_label "$runs" "$bin/pmtest_bench" startup "$bin/startup_probe_label" 20
repeat cost "$cost_runs" "$bin/pmtest_bench" cost "$bin/pmsim" "$cost_seconds"
repeat cost_monitor "$cost_runs" "$bin/pmtest_bench" cost-monitor "$bin/pmsim" "$cost_seconds"
repeat cost_record "$cost_runs" "$bin/pmtest_bench" cost-record "$bin/pmsim" "$cost_seconds"
repeat mbpoll "$cost_runs" "$bin/pmtest_bench" mbpoll "$bin/pmsim" 20
repeat pmcli "$cost_runs" "$(dirname "$0")/pmcli_bench.sh" "$bin/pmcli" "$bin/pmsim" 20

rt50=$(median roundtrip_p50_ms roundtrip)
rt99=$(median roundtrip_p99_ms roundtrip)
lm50=$(median libmodbus_p50_ms libmodbus)
lm99=$(median libmodbus_p99_ms libmodbus)
wire50=$(median wire_p50_ms wire)
wiremin=$(median wire_min_ms wire)
wire_ideal=$(awk 'BEGIN { printf "%.2f", (9 + 3.5 + 3.5 + 13) * 10 / 9600 * 1000 }')
up=$(median startup_ms startup)
bare=$(median startup_ms startup_bare)
label=$(median startup_ms startup_label)
poll=$(median polling_cpu_percent cost)
idle=$(median idle_cpu_percent cost)
rss=$(median peak_rss_mib cost)
per=$(median cpu_us_per_request cost)
poll_monitor=$(median polling_cpu_percent cost_monitor)
rt50_record=$(median roundtrip_p50_ms roundtrip_record)
rt99_record=$(median roundtrip_p99_ms roundtrip_record)
poll_record=$(median polling_cpu_percent cost_record)
per_record=$(median cpu_us_per_request cost_record)
mb_per=$(median mbpoll_cpu_us_per_request mbpoll)
mb_cpu=$(median mbpoll_cpu_percent mbpoll)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
mem=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
{
    echo "# Performance"
    echo
    echo "Made by \`./run bench\` on $(date -u +%Y-%m-%d): $cpu, $(nproc) cores, $mem," \
        "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6)."
    echo "Each figure is the median over $runs runs ($cost_runs for the machine cost), measured"
    echo "beside its anchor in the same run. Release build, Qt's offscreen platform."
    echo
    echo "| figure | pmtest | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| round trip p50, request handler to four values, instant sensor, 10 000 cycles | $rt50 ms | libmodbus \`modbus_read_registers\` $lm50 ms | $(ratio "$rt50" "$lm50") | ≤ 1 | $(verdict "$(awk -v a="$rt50" -v b="$lm50" 'BEGIN{print a<=b}')") |"
    echo "| round trip p99 | $rt99 ms | libmodbus $lm99 ms | $(ratio "$rt99" "$lm99") | ≤ 1.5 | $(verdict "$(awk -v a="$rt99" -v b="$lm99" 'BEGIN{print a<=1.5*b}')") |"
    echo "| request to values at 9600 baud, p50 (minimum $wiremin ms) | $wire50 ms | wire minimum $wire_ideal ms | $(ratio "$wire50" "$wire_ideal") | ≤ 1.05 | $(verdict "$(awk -v a="$wire50" -v b="$wire_ideal" 'BEGIN{print a<=1.05*b}')") |"
    echo "| CPU while polling at 50 ms, ${cost_seconds} s | $poll % of a core ($per µs a request) | mbpoll $mb_cpu % ($mb_per µs a request) | $(ratio "$per" "$mb_per") a request | < 0.5 % | $(verdict "$(awk -v a="$poll" 'BEGIN{print a<0.5}')") |"
    echo "| CPU while polling at 50 ms with the monitor open, ${cost_seconds} s | $poll_monitor % of a core | the window alone $poll % | $(ratio "$poll_monitor" "$poll") | ≤ 2 | $(verdict "$(awk -v a="$poll_monitor" -v b="$poll" 'BEGIN{print a<=2*b}')") |"
    echo "| round trip p50 with every exchange recorded to CSV | $rt50_record ms | recording off $rt50 ms | $(ratio "$rt50_record" "$rt50") | ≤ 1.1 | $(verdict "$(awk -v a="$rt50_record" -v b="$rt50" 'BEGIN{print a<=1.1*b}')") |"
    echo "| round trip p99 with recording | $rt99_record ms | recording off $rt99 ms | $(ratio "$rt99_record" "$rt99") | ≤ 1.2 | $(verdict "$(awk -v a="$rt99_record" -v b="$rt99" 'BEGIN{print a<=1.2*b}')") |"
    echo "| CPU while polling at 50 ms with recording, ${cost_seconds} s | $poll_record % of a core ($per_record µs a request) | recording off $poll % ($per µs) | $(ratio "$per_record" "$per") a request | ≤ 1.1 | $(verdict "$(awk -v a="$per_record" -v b="$per" 'BEGIN{print a<=1.1*b}')") |"
    echo "| CPU with the window idle, ${cost_seconds} s | $idle % of a core | | | < 0.05 % | $(verdict "$(awk -v a="$idle" 'BEGIN{print a<0.05}')") |"
    echo "| peak resident memory | $rss MiB | | | < 60 MiB | $(verdict "$(awk -v a="$rss" 'BEGIN{print a<60}')") |"
    echo "| start-up, exec to the window painted | $up ms | bare Qt window $bare ms | $(ratio "$up" "$bare") | ≤ 1.2 | $(verdict "$(awk -v a="$up" -v b="$bare" 'BEGIN{print a<=1.2*b}')") |"
    echo "| start-up, for comparison | | bare Qt window with one label of Chinese text $label ms | $(ratio "$up" "$label") | | |"
    echo
    echo "How each is measured: \`bench/pmtest_bench.cpp\` (the modes are listed at its top) and"
    echo "\`bench/startup_probe.cpp\`. The round trip starts before the click on 单次 and ends when"
    echo "the receive handler has written the four boxes; the simulated sensor runs on a thread of"
    echo "the same process for both the window and libmodbus. The machine cost runs \`pmsim\` as a"
    echo "process of its own, so that only the window's CPU is counted; mbpoll polls it every 10 ms."
    pc_wire=$(median pmcli_wire_minimum_ms pmcli)
    pc50=$(median pmcli_latency_p50_ms pmcli)
    pc99=$(median pmcli_latency_p99_ms pmcli)
    pc_cpu=$(median pmcli_cpu_us_per_request pmcli)
    pc_mb=$(median mbpoll_cpu_us_per_request pmcli)
    echo
    echo "## pmcli"
    echo
    echo "| figure | pmcli | anchor | ratio | goal | |"
    echo "|---|---|---|---|---|---|"
    echo "| \`pmcli soak\` request to values at 9600 baud, p50 (p99 $pc99 ms) | $pc50 ms | wire minimum $pc_wire ms | $(ratio "$pc50" "$pc_wire") | ≤ 1.05 | $(verdict "$(awk -v a="$pc50" -v b="$pc_wire" 'BEGIN{print a<=1.05*b}')") |"
    echo "| CPU a request, polling for 20 s, start-up included | $pc_cpu µs | mbpoll $pc_mb µs | $(ratio "$pc_cpu" "$pc_mb") | ≤ 1 | $(verdict "$(awk -v a="$pc_cpu" -v b="$pc_mb" 'BEGIN{print a<=b}')") |"
    echo
    echo "Measured by \`bench/pmcli_bench.sh\`: each program polls a \`pmsim\` of its own, paced at"
    echo "9600 baud, pmcli every 40 ms and mbpoll 10 ms after each reply (about the same period)."
    cat "$(dirname "$0")/analysis.md"
} >"$out"
cat "$out"

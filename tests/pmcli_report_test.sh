#!/usr/bin/env bash
# pmcli evaluate --report: the PDF written with no display, read back with poppler's tools; a
# report that cannot be written fails the run, naming the file.
# Usage: pmcli_report_test.sh PMCLI PMSIM VERSION
set -euo pipefail
PMCLI=$1
PMSIM=$2
VERSION=$3
# shellcheck source=tests/support/processes.sh
. "$(dirname "$0")/support/processes.sh"
# shellcheck source=tests/support/rows.sh
. "$(dirname "$0")/support/rows.sh"
check() { if "$@"; then passed=$((passed + 1)); else fail "$*"; fi; }

mkdir -p "$work/ds"
"$PMSIM" --colocation "$work/ds" --units 3 --days 2 --period 60000 --seed 5 >/dev/null
inputs=("$work/ds/record.csv" --reference "$work/ds/reference.csv")

# No display of any kind: the plots are drawn offscreen.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$PMCLI" evaluate "${inputs[@]}" --report "$work/report.pdf" >"$work/out" 2>"$work/err" || rc=$?
check [ "$rc" -eq 0 ]
check grep -q '^All targets met$' "$work/out"
pages=$(pdfinfo "$work/report.pdf" | sed -n 's/^Pages: *//p')
check [ "${pages:-0}" -ge 5 ]
pdftotext "$work/report.pdf" "$work/text"
for words in "pmtest $VERSION" /dev/ttyPMSIM0@1 /dev/ttyPMSIM0@3 reference.csv slope NRMSE 'R² = '; do
    check grep -qF -- "$words" "$work/text"
done
# The report speaks pmcli's language: English unless asked for the window's Chinese.
"$PMCLI" evaluate "${inputs[@]}" --lang zh --report "$work/zh.pdf" >/dev/null 2>&1
check grep -qF 斜率 <(pdftotext "$work/zh.pdf" -)
# The report's verdict is the run's: a target not met still exits 1 with the report written.
"$PMSIM" --colocation "$work/ds" --units 3 --days 2 --period 60000 --seed 5 --unit 2:0:1.5 >/dev/null
rc=0
"$PMCLI" evaluate "${inputs[@]}" --report "$work/slope.pdf" >/dev/null 2>&1 || rc=$?
check [ "$rc" -eq 1 ]
check grep -qF "not met" <(pdftotext "$work/slope.pdf" -)

# A folder that is not there: exit 3, the file named with the reason, nothing written.
rc=0
"$PMCLI" evaluate "${inputs[@]}" --report "$work/none/report.pdf" >/dev/null 2>"$work/err" || rc=$?
check [ "$rc" -eq 3 ]
check grep -qF "$work/none/report.pdf: No such file or directory" "$work/err"
check [ ! -e "$work/none/report.pdf" ]
# A folder in the way of the file.
mkdir "$work/taken.pdf"
rc=0
"$PMCLI" evaluate "${inputs[@]}" --report "$work/taken.pdf" >/dev/null 2>"$work/err" || rc=$?
check [ "$rc" -eq 3 ]
check grep -qF "$work/taken.pdf" "$work/err"
# --report without a file is a usage error.
rc=0
"$PMCLI" evaluate "${inputs[@]}" --report= >/dev/null 2>"$work/err" || rc=$?
check [ "$rc" -eq 2 ]
check grep -qF -- "--report" "$work/err"

rows_end

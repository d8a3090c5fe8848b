#!/usr/bin/env bash
# The README's picture of a report page: the worked example's data set evaluated with
# --report, and its page of hourly PM2.5 averages drawn as a PNG.
# Usage: report_shot.sh BIN_FOLDER OUT.png
set -euo pipefail
bin=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/pmsim" --colocation "$work" --units 3 --days 7 --outage 3:30:20 >/dev/null
rc=0
"$bin/pmcli" evaluate "$work/record.csv" --reference "$work/reference.csv" \
    --report "$work/report.pdf" >/dev/null 2>&1 || rc=$?
[ "$rc" -le 1 ] || { echo "report_shot: pmcli evaluate exited $rc" >&2; exit 1; }
pages=$(pdfinfo "$work/report.pdf" | sed -n 's/^Pages: *//p')
for ((page = 1; page <= pages; page++)); do
    if pdftotext -f "$page" -l "$page" "$work/report.pdf" - | head -n 1 | grep -qx 'PM2.5 · 1h'; then
        pdftoppm -png -r 72 -f "$page" -l "$page" -singlefile "$work/report.pdf" "${out%.png}"
        exit 0
    fi
done
echo "report_shot: no page of hourly PM2.5 averages in the report" >&2
exit 1

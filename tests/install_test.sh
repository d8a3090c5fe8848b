#!/usr/bin/env bash
# An install into a temporary DESTDIR holds every file in its place, and the desktop entry
# and the AppStream metainfo pass their validators.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
expected=(
    usr/bin/pmtest
    usr/bin/pmsim
    usr/bin/pmcli
    usr/share/applications/org.pmtest.PmTest.desktop
    usr/share/metainfo/org.pmtest.PmTest.metainfo.xml
    usr/share/man/man1/pmtest.1.gz
    usr/share/man/man1/pmsim.1.gz
    usr/share/man/man1/pmcli.1.gz
    usr/share/doc/pmtest/copyright
    usr/share/doc/pmtest/guide.md
    usr/share/doc/pmtest/window.png
    usr/share/doc/pmtest/monitor.png
    usr/share/doc/pmtest/database.md
    usr/share/doc/pmtest/rig.ini
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/org.pmtest.PmTest.png")
done
for f in "${expected[@]}"; do [ -s "$dest/$f" ] || fail "missing $f"; done
[ -x "$dest/usr/bin/pmtest" ] || fail "pmtest is not executable"

desktop-file-validate "$dest/usr/share/applications/org.pmtest.PmTest.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.pmtest.PmTest.metainfo.xml" ||
    fail "metainfo"
file "$dest/usr/share/icons/hicolor/32x32/apps/org.pmtest.PmTest.png" | grep -q '32 x 32' ||
    fail "the 32 x 32 icon is not 32 x 32"
# Each man page renders without a warning and has the sections a reader looks for.
for page in pmtest pmcli pmsim; do
    man="$dest/usr/share/man/man1/$page.1.gz"
    warnings=$(zcat "$man" | groff -k -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        zcat "$man" | grep -q "^\.SH \"\?$section\"\?\$" || fail "$page(1) has no $section"
    done
done
for page in pmtest pmcli; do
    for word in PMTEST_PORTS PMTEST_BY_ID_DIR QT_NO_GLIB latency_ms; do
        zcat "$dest/usr/share/man/man1/$page.1.gz" | grep -q "$word" || fail "$page(1) has no $word"
    done
done
zcat "$dest/usr/share/man/man1/pmcli.1.gz" | grep -q 'JSON Lines, one object a line' ||
    fail "pmcli(1) describes no JSON fields"
zcat "$dest/usr/share/man/man1/pmsim.1.gz" | grep -q 'hang.\{0,2\}up.\{0,2\}after' || fail "man page"
zcat "$dest/usr/share/man/man1/pmcli.1.gz" | grep -q 'set.-address: the sensor does not answer' ||
    fail "pmcli's man page lists its exit codes"
"$dest/usr/bin/pmcli" --version | grep -q '^pmcli ' || fail "pmcli --version"
grep -q "^License: GPL-3.0-or-later" "$dest/usr/share/doc/pmtest/copyright" || fail "copyright file"
"$dest/usr/bin/pmsim" --version | grep -q '^pmsim ' || fail "pmsim --version"
echo "1 passed, 0 failed"

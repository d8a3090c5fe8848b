/*
 * Turns written times into milliseconds since the Unix epoch, with an empty result for text that
 * does not fit. ParseTime chooses between a plain number of seconds, a QDateTime pattern and
 * ParseIsoTime, which works by fixed positions in the text. A time without an offset is first
 * computed as though it were UTC and then shifted by InZone; one with its own offset ignores the
 * zone. ZoneFromText reuses ParseIsoTime to read offsets.
 */
#include "colocation/time_text.h"

#include <QDateTime>
#include <charconv>
#include <cmath>

namespace colocation {

namespace {

// Signs and blanks are refused, and a text too short fails before it is indexed. On failure value
// may hold part of the number.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // The year is taken to start in March, which puts the leap day last. For 1970-01-01, y is
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// month must be 1 to 12, as it indexes the table; ParseIsoTime tests it before calling.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<std::int64_t> InZone(std::int64_t localMs, const Zone& zone) {
    if (zone.fixedSeconds) {
        return localMs - static_cast<std::int64_t>(*zone.fixedSeconds) * 1000;
    }
    // UTC serves only to split the number into a date and a clock time, which are then read again
    // in the named zone.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
    const QDateTime there(local.date(), local.time(), zone.named);
    if (!there.isValid()) {
        return std::nullopt;
    }
    return there.toMSecsSinceEpoch();
}

}  // namespace

std::optional<std::int64_t> ParseIsoTime(std::string_view text, const Zone& zone) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The length test stands ahead of the direct indexing, since the minute ends at position 16.
    if (!Digits(text, 0, 4, year) || text.size() < 16 || text[4] != '-' ||
        !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
        (text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, hour) || text[13] != ':' ||
        !Digits(text, 14, 2, minute)) {
        return std::nullopt;
    }
    std::size_t at = 16;
    std::int64_t ms = 0;
    if (at < text.size() && text[at] == ':') {
        if (!Digits(text, at + 1, 2, second)) {
            return std::nullopt;
        }
        at += 3;
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            ++at;
            int scale = 100;
            const std::size_t from = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                // The first digit counts 100 ms and scale falls to 0 after the third, so .5 adds
                // 500 and .1239 adds 123, cut off and not rounded.
                ms += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == from) {
                return std::nullopt;
            }
        }
    }
    // Hour 24 passes only as 24:00 exactly, the midnight that ends the day, and second 60 lands on
    // the start of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 24 ||
        minute > 59 || second > 60 || (hour == 24 && (minute | second | ms) != 0)) {
        return std::nullopt;
    }
    const std::int64_t local =
        ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms;
    if (at == text.size()) {
        return InZone(local, zone);
    }
    if (text[at] == 'Z' && at + 1 == text.size()) {
        return local;
    }
    if (text[at] == '+' || text[at] == '-') {
        int offsetHours = 0;
        int offsetMinutes = 0;
        const std::size_t h = at + 1;
        if (!Digits(text, h, 2, offsetHours)) {
            return std::nullopt;
        }
        std::size_t m = h + 2;
        if (m < text.size() && text[m] == ':') {
            ++m;
        }
        if (m != text.size() && (!Digits(text, m, 2, offsetMinutes) || m + 2 != text.size())) {
            return std::nullopt;
        }
        if (offsetHours > 18 || offsetMinutes > 59) {
            return std::nullopt;
        }
        const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * 60'000;
        // A zone ahead of UTC shows a later clock, so its offset is taken off: 19:07:40+08:00 is
        // 11:07:40 UTC.
        return text[at] == '+' ? local - offset : local + offset;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseTime(std::string_view text, const TimeReading& reading) {
    const bool allDigits =
        !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
    if (reading.format == TimeFormat::Unix || (reading.format == TimeFormat::Auto && allDigits)) {
        double seconds = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole text must be the number, so 1.2.3 fails. The upper limit also turns away
        // counts in milliseconds such as 1700000000000.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
            seconds < 0 || seconds > 1e11) {
            return std::nullopt;
        }
        return std::llround(seconds * 1000.0);
    }
    if (reading.format == TimeFormat::Pattern) {
        const QDateTime local = QDateTime::fromString(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), reading.pattern);
        if (!local.isValid()) {
            return std::nullopt;
        }
        const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
        return InZone(asUtc.toMSecsSinceEpoch(), reading.zone);
    }
    return ParseIsoTime(text, reading.zone);
}

std::optional<Zone> ZoneFromText(const QString& text) {
    if (text.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 || text == "Z") {
        return Zone{};
    }
    if (text.startsWith('+') || text.startsWith('-')) {
        // The offset is read by hanging it on a known midnight: +08:00 gives a time 8 hours
        // earlier, and the difference is 28800 seconds.
        const std::string probe = "2000-01-01T00:00" + text.toStdString();
        const auto shifted = ParseIsoTime(probe, Zone{});
        if (!shifted) {
            return std::nullopt;
        }
        const std::int64_t midnight = 946'684'800'000;
        return Zone{static_cast<int>((midnight - *shifted) / 1000), {}};
    }
    const QTimeZone named(text.toUtf8());
    if (!named.isValid()) {
        return std::nullopt;
    }
    // fixedSeconds must be empty here, because InZone prefers it and it defaults to 0.
    return Zone{std::nullopt, named};
}

}  // namespace colocation

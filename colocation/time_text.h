#pragma once

#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string_view>

// Times as the records and reference exports write them, to milliseconds since the Unix
// epoch (UTC).
namespace colocation {

enum class TimeFormat {
    Auto,     // ISO 8601 or "YYYY-MM-DD HH:MM[:SS]", or Unix seconds when all digits
    Iso,      // ISO 8601, also with a blank for the T: 2026-12-31T11:07:40.123Z
    Unix,     // seconds since the epoch, a fraction allowed
    Pattern,  // a QDateTime pattern such as "MM/dd/yyyy HH:mm"
};

// Where local times lie: a fixed offset from UTC, or a named zone with its summer times.
struct Zone {
    std::optional<int> fixedSeconds = 0;
    QTimeZone named;
};

struct TimeReading {
    TimeFormat format = TimeFormat::Auto;
    QString pattern;  // for Pattern
    // For times that carry no offset of their own.
    Zone zone;
};

// "2026-12-31T11:07:40.123Z", "2026-12-31 11:07", "2026-12-31T19:07:40+08:00": the time, or
// nothing when the text is not one. A text without an offset is taken in zone.
std::optional<std::int64_t> ParseIsoTime(std::string_view text, const Zone& zone);

std::optional<std::int64_t> ParseTime(std::string_view text, const TimeReading& reading);

// A zone as an option names it: "UTC", "Z", "+08:00", "-0500", or an IANA name
// ("Asia/Shanghai"). Nothing when unknown.
std::optional<Zone> ZoneFromText(const QString& text);

}  // namespace colocation

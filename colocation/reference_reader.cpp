/*
 * Feeds the reference instrument's CSV to the evaluator, which receives one time with up to two
 * values per row. The columns are settled once from the header, by the names the caller gave or
 * else by common ones, and are then used as plain positions. Every cell of a row is checked before
 * the row is handed over, so a bad row adds nothing, while the rows before it stay with the
 * evaluator.
 */
#include "colocation/reference_reader.h"

#include <QStringList>
#include <string>
#include <vector>

#include "colocation/csv_lines.h"
#include "colocation/number_field.h"

namespace colocation {

namespace {

QString Text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// Compares whole keys as HeaderKey makes them, so "Date_Time" and "date time" both fit as
// "datetime", while "datetime_end" does not.
bool IsTimeName(const QString& key) {
    static const QStringList kNames{"time",        "timestamp", "datetime",  "date",
                                    "datetimeutc", "timeutc",   "utc",       "timestamputc",
                                    "dateutc",     "localtime", "datelocal", "timelocal"};
    return kNames.contains(key);
}

// The column named, matched without regard to case; or, without a name, the first whose
// header fits.
int Find(const std::vector<std::string_view>& header, const QString& name,
         bool (*fits)(const QString& key)) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        const QString text = Text(header[i]).trimmed();
        // A given name must match the header text apart from case and outer blanks: "pm25" does
        // not find "PM2.5". The looser HeaderKey is used only when no name is given. In both cases
        // the leftmost match wins.
        if (name.isEmpty() ? fits(HeaderKey(header[i]))
                           : text.compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::optional<InputError> ReadReference(const QString& path, evaluate::Evaluator& evaluator,
                                        const ReferenceReading& reading) {
    CsvLines lines;
    std::vector<std::string_view> fields;
    std::string scratch;
    if (auto error = OpenWithHeader(lines, path, fields, scratch))
        return error;
    std::string_view line;
    const std::vector<std::string_view> header(fields.begin(), fields.end());
    // The header's views point into the line's block, which the next read may move.
    std::vector<std::string> names(header.begin(), header.end());
    // These views point into names, which therefore has to stay alive and unchanged as long as
    // they are used.
    const std::vector<std::string_view> headerNames(names.begin(), names.end());
    const int time = Find(headerNames, reading.timeColumn, IsTimeName);
    // Only the beginning has to fit, so units after the name do no harm: "PM2.5 (µg/m³)" is found.
    const int pm25 = Find(headerNames, reading.pm25Column,
                          [](const QString& key) { return key.startsWith("pm25"); });
    const int pm10 = Find(headerNames, reading.pm10Column,
                          [](const QString& key) { return key.startsWith("pm10"); });
    if (time < 0) {
        return InputError{path, 1,
                          reading.timeColumn.isEmpty()
                              ? QStringLiteral("no time column (time, timestamp, datetime, date)")
                              : QStringLiteral("no column '%1'").arg(reading.timeColumn)};
    }
    // A column asked for by name must exist, even if the other quantity was found; without a name
    // a missing column is accepted here.
    for (const auto& [column, name] :
         {std::pair{pm25, reading.pm25Column}, std::pair{pm10, reading.pm10Column}}) {
        if (column < 0 && !name.isEmpty()) {
            return InputError{path, 1, QStringLiteral("no column '%1'").arg(name)};
        }
    }
    // One of the two quantities is enough, but a file with neither has nothing to compare.
    if (pm25 < 0 && pm10 < 0) {
        return InputError{path, 1, QStringLiteral("no PM2.5 or PM10 column")};
    }
    // An absent column is -1 and does not raise the maximum: time 0, pm25 2 and pm10 -1 need 3
    // fields.
    const std::size_t needed = static_cast<std::size_t>(std::max({time, pm25, pm10}) + 1);
    while (lines.next(line)) {
        const qint64 number = lines.lineNumber();
        if (line.empty()) {
            continue;
        }
        if (!SplitCsv(line, fields, scratch)) {
            return InputError{path, number, QStringLiteral("a quoted field is not closed")};
        }
        if (fields.size() < needed) {
            return InputError{path, number,
                              QStringLiteral("%1 fields, the header has more").arg(fields.size())};
        }
        const std::string_view timeText = fields[static_cast<std::size_t>(time)];
        const auto at = ParseTime(timeText, reading.time);
        if (!at) {
            return InputError{path, number,
                              QStringLiteral("time '%1' is not a time").arg(Text(timeText))};
        }
        evaluate::Values values;
        // Each tuple carries the address of its member in values, so the assignment at the end of
        // the loop body fills that member.
        for (const auto& [column, value, name] :
             {std::tuple{pm25, &values.pm25, "PM2.5"}, std::tuple{pm10, &values.pm10, "PM10"}}) {
            // The member stays as it was made, without a value from this file.
            if (column < 0) {
                continue;
            }
            const std::string_view text = fields[static_cast<std::size_t>(column)];
            const NumberField field = ReadNumberField(text);
            // A blank or a missing mark is ok without a value, so such a row is still handed over
            // with its time.
            if (!field.ok) {
                return InputError{path, number,
                                  QStringLiteral("%1 '%2' is not a number").arg(name, Text(text))};
            }
            *value = field.value;
        }
        evaluator.AddReference(*at, values);
    }
    // The loop also ends on a read error, which must not pass for the end of the file; the line
    // reported is the last one read.
    if (!lines.error().isEmpty()) {
        return InputError{path, lines.lineNumber(), lines.error()};
    }
    return std::nullopt;
}

}  // namespace colocation

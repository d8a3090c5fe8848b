/*
 * Feeds a recorded CSV to the evaluator one row at a time. The header is first turned into column
 * numbers; each row is then split, checked and assigned to a unit, which is registered with the
 * evaluator when its port and address first appear. The fields are views that last only until the
 * next line, so whatever must outlive a row is copied into strings or numbers. An error ends the
 * reading at once, but the rows before it have already reached the evaluator.
 */
#include "colocation/record_reader.h"

#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "colocation/csv_lines.h"
#include "colocation/number_field.h"
#include "colocation/time_text.h"

namespace colocation {

namespace {

// Positions in the header, counted from 0; -1 means not found.
struct Columns {
    int time = -1;
    int port = -1;
    int address = -1;
    int verdict = -1;
    int pm25 = -1;
    int pm10 = -1;
    int label = -1;  // a rig's record names its sensors in a last column
};

QString Text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

// Also the key that ReadRecord looks up in labels, so callers should build their label keys with
// it.
QString UnitId(const QString& port, int address) {
    return QStringLiteral("%1@%2").arg(port).arg(address);
}

std::optional<InputError> ReadRecord(const QString& path, evaluate::Evaluator& evaluator,
                                     const QHash<QString, QString>& labels) {
    CsvLines lines;
    std::vector<std::string_view> fields;
    std::string scratch;
    if (auto error = OpenWithHeader(lines, path, fields, scratch))
        return error;
    std::string_view line;
    Columns c;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const std::string_view name = fields[static_cast<std::size_t>(i)];
        // Names must match exactly, case included; a column with another name is ignored.
        int* column = name == "time"      ? &c.time
                      : name == "port"    ? &c.port
                      : name == "address" ? &c.address
                      : name == "verdict" ? &c.verdict
                      : name == "pm25"    ? &c.pm25
                      : name == "pm10"    ? &c.pm10
                      : name == "label"   ? &c.label
                                          : nullptr;
        // Of two columns with the same name the first one counts.
        if (column != nullptr && *column < 0) {
            *column = i;
        }
    }
    // The label column is not in this list, since a record may lack it.
    for (const auto& [column, name] :
         {std::pair{c.time, "time"}, std::pair{c.port, "port"}, std::pair{c.address, "address"},
          std::pair{c.verdict, "verdict"}, std::pair{c.pm25, "pm25"}, std::pair{c.pm10, "pm10"}}) {
        if (column < 0) {
            return InputError{path, 1,
                              QStringLiteral("no column '%1': not a record of pmtest").arg(name)};
        }
    }
    // The highest required position plus one: with the required columns at 0 to 5, a row needs 6
    // fields. This check is what makes the unchecked indexing below valid.
    const std::size_t needed = static_cast<std::size_t>(
        std::max({c.time, c.port, c.address, c.verdict, c.pm25, c.pm10}) + 1);

    // Rows of one unit mostly follow each other: its index is kept at hand.
    std::unordered_map<std::string, std::size_t> units;
    std::string lastKey;
    std::size_t lastUnit = 0;
    std::string key;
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
        const std::string_view verdict = fields[static_cast<std::size_t>(c.verdict)];
        // Skipped before time, address and values are looked at, so those may hold anything in
        // such a row.
        if (verdict == "hang-up" || verdict == "reconnected") {
            continue;  // a line event between the exchanges
        }
        const std::string_view timeText = fields[static_cast<std::size_t>(c.time)];
        const auto time = ParseIsoTime(timeText, Zone{});
        if (!time) {
            return InputError{path, number,
                              QStringLiteral("time '%1' is not ISO 8601").arg(Text(timeText))};
        }
        const std::string_view port = fields[static_cast<std::size_t>(c.port)];
        const std::string_view addressText = fields[static_cast<std::size_t>(c.address)];
        // Built from the raw text, so that a known unit costs no number parsing and no QString.
        key.assign(port);
        key.push_back('@');
        key.append(addressText);
        std::size_t unit = lastUnit;
        // A key always contains '@' and so never equals the initial empty lastKey; lastUnit is
        // thus set before it is first used.
        if (key != lastKey) {
            auto found = units.find(key);
            if (found == units.end()) {
                int address = 0;
                const auto [end, ec] = std::from_chars(
                    addressText.data(), addressText.data() + addressText.size(), address);
                // Checked only when a key is new, as later rows with the same text have passed
                // already. "1 " and "1x" fail because the number must fill the field.
                if (ec != std::errc() || end != addressText.data() + addressText.size() ||
                    address < 0 || address > 255) {
                    return InputError{
                        path, number,
                        QStringLiteral("address '%1' is not 0-255").arg(Text(addressText))};
                }
                const QString id = UnitId(Text(port), address);
                // An empty label counts as none at each step: first labels, then the label column,
                // then the id. The column is read only in the unit's first row, so a label that
                // changes later has no effect.
                QString label = labels.value(id);
                // The label lies outside the required fields, so a shorter row may not reach it.
                if (label.isEmpty() && c.label >= 0 &&
                    static_cast<std::size_t>(c.label) < fields.size()) {
                    label = Text(fields[static_cast<std::size_t>(c.label)]);
                }
                const std::size_t index = evaluator.AddUnit(
                    {id.toStdString(), (label.isEmpty() ? id : label).toStdString()});
                found = units.emplace(key, index).first;
            }
            unit = found->second;
            lastKey = key;
            lastUnit = unit;
        }
        const bool good = verdict == "ok";
        evaluate::Values values;
        // The values of a failed exchange are not even parsed, so odd text there does not stop the
        // reading. In an "ok" row a blank value is accepted as missing.
        if (good) {
            const NumberField pm25 = ReadNumberField(fields[static_cast<std::size_t>(c.pm25)]);
            const NumberField pm10 = ReadNumberField(fields[static_cast<std::size_t>(c.pm10)]);
            if (!pm25.ok || !pm10.ok) {
                return InputError{path, number, QStringLiteral("pm25 or pm10 is not a number")};
            }
            values = {pm25.value, pm10.value};
        }
        // Failed exchanges are handed over too, with good false and no values.
        evaluator.AddReading(unit, *time, values, good);
    }
    // next returns false both at the end and on a read error; only the error text tells them
    // apart.
    if (!lines.error().isEmpty()) {
        return InputError{path, lines.lineNumber(), lines.error()};
    }
    return std::nullopt;
}

}  // namespace colocation

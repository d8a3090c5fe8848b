/*
 * Turns a rig's text into a Rig in two passes: the lines are first collected into port and sensor
 * sections, then build() joins them. Since the joining waits for the last line, a [rig] or [port]
 * section may follow the sensors it applies to. The first error ends the work: fail() stores its
 * text in error_, and a non-empty error_ is what parse() takes as failure. ReadRigFile() adds only
 * the reading of the file.
 */
#include "exchange/rig_file.h"

#include <QFile>
#include <QMap>
#include <algorithm>

namespace exchange {
namespace {

// The section opened by the latest heading, which decides how a "key = value" line is read.
enum class Section { None, Rig, Port, Sensor };

// What a [rig] or [port] section may set; unset fields fall back to the rig's, then these.
struct LineSetup {
    // Empty means not given, which is different from giving the default: [port] baud = 9600
    // overrides [rig] baud = 19200.
    std::optional<int> baud;
    std::optional<int> intervalMs;
    std::optional<int> timeoutMs;
};

// One [sensor] heading with the lines below it. The limits go to each sensor it names; line is
// where the heading stands, for messages about repeats.
struct SensorSection {
    int line = 0;
    // Must not be empty: build() takes the first sensor's port as the section's port.
    QList<SensorAt> sensors;
    QString label;
    QList<QuantityLimit> limits;
};

struct PortSection {
    int line = 0;
    LineSetup setup;
};

// Serves one text only, because the sections, the rig and the error stay in its members and would
// carry over into a second parse().
class RigParser {
  public:
    explicit RigParser(QString fileName) : fileName_(std::move(fileName)) {}

    // error is written only on failure; on success it keeps what it held.
    std::optional<Rig> parse(const QString& text, QString& error) {
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            // trimmed() also drops the '\r' of files with Windows line ends.
            if (!parseLine(lines[i].trimmed()))
                break;
        }
        if (error_.isEmpty())
            build();
        // Tested again because build() can fail as well.
        if (!error_.isEmpty()) {
            error = error_;
            return std::nullopt;
        }
        return rig_;
    }

  private:
    // Returns false so that a caller can report and leave in one statement. The message takes its
    // line number from line_, which must be set beforehand.
    bool fail(const QString& why) {
        error_ = QStringLiteral("%1:%2: %3").arg(fileName_).arg(line_).arg(why);
        return false;
    }

    bool parseLine(const QString& text) {
        // Comments take whole lines only: in "baud = 9600 # slow" the rest belongs to the value,
        // which is then refused.
        if (text.isEmpty() || text.startsWith('#') || text.startsWith(';'))
            return true;
        if (text.startsWith('['))
            return parseHeading(text);
        // The first '=' divides the line, so "label = a=b" gives the label "a=b".
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            return fail(QStringLiteral("'%1' is neither [section] nor key = value").arg(text));
        // simplified() reduces inner runs of spaces to one, so "limit   pm25" still matches the
        // "limit " prefix in setLimit().
        const QString key = text.left(equals).trimmed().simplified();
        const QString value = text.mid(equals + 1).trimmed();
        switch (section_) {
            case Section::None:
                return fail(
                    QStringLiteral("'%1' comes before any [rig], [port] or [sensor]").arg(key));
            case Section::Rig:
                // setLine() returns false both for a bad value and for a key it doesn't know;
                // error_ tells the two apart. Without that test, the message for a bad baud would
                // be replaced by one saying that [rig] takes no 'baud'.
                return setLine(rigSetup_, key, value) ||
                       (error_.isEmpty() && setLimit(rig_.limits, key, value, "rig"));
            case Section::Port:
                return setLine(ports_[portName_].setup, key, value) ||
                       (error_.isEmpty() && fail(QStringLiteral("[port] takes baud, interval and "
                                                                "timeout, not '%1'")
                                                     .arg(key)));
            case Section::Sensor:
                return setSensor(key, value);
        }
        return true;
    }

    bool parseHeading(const QString& text) {
        if (!text.endsWith(']'))
            return fail(QStringLiteral("'%1' has no closing ]").arg(text));
        // "[port /dev/ttyUSB0]" loses its brackets here and splits at the first space into "port"
        // and "/dev/ttyUSB0". Later spaces stay in the name.
        const QString inside = text.mid(1, text.size() - 2).trimmed();
        const qsizetype space = inside.indexOf(' ');
        const QString kind = space < 0 ? inside : inside.left(space);
        const QString name = space < 0 ? QString() : inside.mid(space + 1).trimmed();
        // [rig] may be opened more than once; its settings add up over all its sections.
        if (kind == "rig" && name.isEmpty()) {
            section_ = Section::Rig;
            return true;
        }
        if (kind == "port" && !name.isEmpty()) {
            if (ports_.contains(name))
                return fail(QStringLiteral("[port %1] comes twice (first on line %2)")
                                .arg(name)
                                .arg(ports_[name].line));
            section_ = Section::Port;
            portName_ = name;
            // Makes the entry even if no settings follow, so that a repeated heading is noticed
            // and build() can check that the port has sensors.
            ports_[name].line = line_;
            return true;
        }
        if (kind == "sensor" && !name.isEmpty()) {
            QString why;
            const std::optional<QList<SensorAt>> sensors = ParseSensorList(name, 1, why);
            if (!sensors)
                return fail(why);
            // The new section is not in sensors_ yet, so its sensors are compared with those of
            // earlier sections only.
            for (const SensorAt& s : *sensors) {
                for (const SensorSection& other : sensors_) {
                    if (other.sensors.contains(s))
                        return fail(QStringLiteral("%1 is named twice (first on line %2)")
                                        .arg(SensorName(s.port, s.address))
                                        .arg(other.line));
                }
            }
            section_ = Section::Sensor;
            sensors_ << SensorSection{line_, *sensors, {}, {}};
            return true;
        }
        return fail(
            QStringLiteral("'%1' is not [rig], [port PORT] or [sensor PORT@ADDRESS]").arg(text));
    }

    // baud, interval, timeout; false without an error for another key.
    bool setLine(LineSetup& setup, const QString& key, const QString& value) {
        if (key == "baud") {
            bool ok = false;
            const int baud = value.toInt(&ok);
            if (!ok ||
                std::find(std::begin(kRigBauds), std::end(kRigBauds), baud) == std::end(kRigBauds))
                return fail(QStringLiteral("baud '%1' is not one of 1200, 2400, 4800, 9600, "
                                           "19200, 38400, 57600, 115200")
                                .arg(value));
            // A later line with the same key replaces the earlier value, whereas a repeated limit
            // is an error.
            setup.baud = baud;
            return true;
        }
        if (key == "interval" || key == "timeout") {
            // The two keys share their check but not their upper bound: 3600000 for an interval,
            // 600000 for a timeout. Zero is refused for both.
            const int high = key == "interval" ? kMaxRigIntervalMs : kMaxRigTimeoutMs;
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (!ok || ms < 1 || ms > high)
                return fail(QStringLiteral("%1 '%2' is not a whole number of milliseconds from "
                                           "1 to %3")
                                .arg(key, value)
                                .arg(high));
            (key == "interval" ? setup.intervalMs : setup.timeoutMs) = ms;
            return true;
        }
        return false;
    }

    // The last stop for keys of [rig] and [sensor], so one that is not a limit is reported as
    // unknown here. where is the section's name for that message.
    bool setLimit(QList<QuantityLimit>& limits, const QString& key, const QString& value,
                  const char* where) {
        if (!key.startsWith(QLatin1String("limit ")))
            return fail(QStringLiteral("[%1] takes no '%2'").arg(QLatin1String(where), key));
        // 6 is the length of "limit ", so "limit pm25" leaves "pm25".
        const QString name = key.mid(6);
        const std::optional<modbus::Quantity> quantity = QuantityForKey(name);
        if (!quantity)
            return fail(
                QStringLiteral("'%1' is not pm25, pm10, temperature or humidity").arg(name));
        const std::optional<QuantityLimit> limit = ParseQuantityLimit(*quantity, value);
        if (!limit)
            return fail(QStringLiteral("limit %1 '%2' is not MIN:MAX, two finite numbers with "
                                       "MIN <= MAX")
                            .arg(name, value));
        // Looks only in the list of this section kind: a sensor may limit a quantity that the rig
        // limits too, and limitsFor() then prefers the sensor's.
        for (const QuantityLimit& l : limits) {
            if (l.quantity == *quantity)
                return fail(QStringLiteral("limit %1 is given twice").arg(name));
        }
        limits << *limit;
        return true;
    }

    bool setSensor(const QString& key, const QString& value) {
        // Each [sensor] heading appends its section before its keys are read, so the last one is
        // the one being filled.
        SensorSection& s = sensors_.last();
        if (key == "label") {
            if (s.sensors.size() > 1)
                return fail(QStringLiteral("a label names one sensor, and this section names %1")
                                .arg(s.sensors.size()));
            if (value.isEmpty() || value.contains(',') || value.contains('"'))
                return fail(
                    QStringLiteral("label '%1' must not be empty nor hold ',' or '\"'").arg(value));
            // The section itself is passed over, so a second label line in it replaces the first,
            // even with the same text.
            for (const SensorSection& other : sensors_) {
                if (&other != &s && other.label == value)
                    return fail(QStringLiteral("label '%1' is given twice (first on line %2)")
                                    .arg(value)
                                    .arg(other.line));
            }
            s.label = value;
            return true;
        }
        return setLimit(s.limits, key, value, "sensor");
    }

    void build() {
        // No single line is at fault here, so the message is set without fail() and its line
        // number.
        if (sensors_.isEmpty()) {
            error_ =
                QStringLiteral("%1: names no sensor: add [sensor PORT@ADDRESS]").arg(fileName_);
            return;
        }
        // Refuses a [port] that no sensor uses, which also catches a path spelled differently in
        // the two headings. QMap goes by key, so with several such ports the first by name is
        // reported, not the first in the text.
        for (auto it = ports_.cbegin(); it != ports_.cend(); ++it) {
            const bool used = std::any_of(sensors_.cbegin(), sensors_.cend(), [&](const auto& s) {
                return s.sensors.front().port == it.key();
            });
            if (!used) {
                // Parsing left line_ at the end of the text; the message should point to the
                // port's heading.
                line_ = it->line;
                fail(QStringLiteral("[port %1] has no [sensor %1@ADDRESS]").arg(it.key()));
                return;
            }
        }
        // Ports enter the rig in the order of their first sensor, whatever the order of the [port]
        // sections.
        for (const SensorSection& section : sensors_) {
            for (const SensorAt& at : section.sensors) {
                const QString& port = at.port;
                // A port without a section gets an empty setup from value(). Each setting is then
                // looked up on its own: a port giving only baud = 19200 under a rig with interval
                // = 500 gets 19200, 500 and the built-in timeout of 1000.
                const LineSetup own = ports_.value(port).setup;
                rig_.add(at, section.label, own.baud.value_or(rigSetup_.baud.value_or(9600)),
                         own.intervalMs.value_or(rigSetup_.intervalMs.value_or(1000)),
                         own.timeoutMs.value_or(rigSetup_.timeoutMs.value_or(1000)));
                // add() takes no limits. It appends to its port's list, so the port's last sensor
                // is the one just added.
                for (RigPort& p : rig_.ports) {
                    if (p.port == port)
                        p.sensors.last().limits = section.limits;
                }
            }
        }
    }

    QString fileName_;
    int line_ = 0;
    Section section_ = Section::None;
    QString portName_;
    LineSetup rigSetup_;
    QMap<QString, PortSection> ports_;
    QList<SensorSection> sensors_;
    Rig rig_;
    QString error_;
};

}  // namespace

std::optional<Rig> ParseRigText(const QString& text, const QString& fileName, QString& error) {
    return RigParser(fileName).parse(text, error);
}

std::optional<Rig> ReadRigFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Names the path alone, as no line has been read yet.
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return ParseRigText(QString::fromUtf8(file.readAll()), path, error);
}

}  // namespace exchange

// The co-location's readers: a record as the recorder writes it, reference exports in their
// common time formats, and bad input named by file, line and reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "colocation/record_reader.h"
#include "colocation/reference_reader.h"
#include "colocation/targets_file.h"
#include "colocation/time_text.h"
#include "evaluate/evaluator.h"
#include "record/csv_record.h"
#include "support/hex_bytes.h"

using namespace colocation;

namespace {

// Feeds files to the record, reference and targets readers and checks what reaches the evaluator,
// or which error comes back. The record and reference readers push rows into an Evaluator and
// return an optional error, so an empty result means success, and the test then calls Finish to
// look at the averages. Files live in a temporary directory that must outlast the reading. Times
// are UTC milliseconds counted from one fixed midnight, which keeps expected values readable as
// offsets.
constexpr std::int64_t kNewYear = 1'798'761'600'000;  // 2027-01-01T00:00:00Z
constexpr std::int64_t kHour = 3'600'000;

// The QFile closes as the function returns, so the reader finds the full text on disk. WriteOnly
// truncates, so writing the same name again replaces the content. EXPECT is used because gtest's
// ASSERT macros cannot stand in a function that returns a value.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Builds a measurement exchange whose verdict comes from JudgeExchange on the actual bytes, so a
// test makes a bad reading by damaging the reply and not by setting a flag. The request goes to
// address 1, which must match the reply's first byte.
exchange::Exchange Judged(int minute, const char* port, const char* reply) {
    exchange::Exchange e;
    e.time = QDateTime::fromMSecsSinceEpoch(kNewYear + minute * 60'000, Qt::UTC);
    e.port = QString::fromLatin1(port);
    e.baud = 9600;
    e.awaited = modbus::ReplyKind::Measurement;
    e.request = testing_support::Hex("01 03 00 00 00 04 44 09 00");
    e.reply = testing_support::Hex(reply);
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    e.latencyMs = 30.0;
    return e;
}

evaluate::EvaluatorSettings Hourly() {
    // With one reading expected per hour, a single good reading makes the hour complete and its
    // average equals that reading. Tests can therefore compare averages with the numbers in their
    // input.
    evaluate::EvaluatorSettings settings;
    settings.intervalsMs = {kHour};
    settings.pollingPeriodMs = kHour;  // each reading fills its hour
    return settings;
}

}  // namespace

TEST(RecordReader, ReadsTheRecordTheRecorderWrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath("record.csv");
    {
        // The inner scope destroys the writer before ReadRecord opens the file, so nothing is left
        // open or unwritten when reading starts.
        record::CsvRecord csv;
        ASSERT_TRUE(csv.open(path));
        // PM2.5 12.3 and PM10 20 from the sensor on ttyUSB0; a broken CRC; a hang-up; the
        // same address on another port.
        ASSERT_TRUE(
            csv.append(Judged(0, "/dev/ttyUSB0", "01 03 08 00 7B 00 C8 01 0E 02 58 DF A5")));
        // The same bytes with the last one changed from A5 to A4, so the CRC fails. The row still
        // counts as a reading, but as a bad one, and must not enter the average.
        ASSERT_TRUE(
            csv.append(Judged(1, "/dev/ttyUSB0", "01 03 08 00 7B 00 C8 01 0E 02 58 DF A4")));
        // A hang-up has no request, reply or address; the reader has to pass over such a row
        // without calling it malformed.
        exchange::Exchange hangUp;
        hangUp.kind = exchange::EntryKind::HangUp;
        hangUp.time = QDateTime::fromMSecsSinceEpoch(kNewYear + 120'000, Qt::UTC);
        hangUp.port = "/dev/ttyUSB0";
        ASSERT_TRUE(csv.append(hangUp));
        ASSERT_TRUE(
            csv.append(Judged(3, "/dev/ttyUSB1", "01 03 08 00 7B 00 C8 01 0E 02 58 DF A5")));
    }
    evaluate::Evaluator evaluator(Hourly());
    // Labels are keyed by port and address joined with @. The other port is left out on purpose: a
    // unit without a label shows its id instead.
    const QHash<QString, QString> labels{{"/dev/ttyUSB1@1", "east"}};
    const auto error = ReadRecord(path, evaluator, labels);
    ASSERT_FALSE(error) << error->text().toStdString();
    const evaluate::Evaluation result = evaluator.Finish("none");
    ASSERT_EQ(result.units.size(), 2u);
    EXPECT_EQ(result.units[0].id, "/dev/ttyUSB0@1");
    EXPECT_EQ(result.units[0].label, "/dev/ttyUSB0@1");
    EXPECT_EQ(result.units[1].label, "east");
    EXPECT_EQ(result.notes.rows, 3u);  // the hang-up is no reading
    EXPECT_EQ(result.notes.badReadings, 1u);
    const auto& pm25 = result.averagings[0].For(evaluate::Quantity::Pm25).units[0].averages;
    const auto& pm10 = result.averagings[0].For(evaluate::Quantity::Pm10).units[0].averages;
    ASSERT_EQ(pm25.size(), 1u);
    // 00 7B is 123 and 00 C8 is 200, both in tenths, giving 12.3 and 20.0. The good reading at
    // minute 0 is the unit's sole contribution, and the average is stamped with the start of the
    // hour.
    EXPECT_DOUBLE_EQ(pm25[0].value, 12.3);
    EXPECT_DOUBLE_EQ(pm10[0].value, 20.0);
    EXPECT_EQ(pm25[0].startMs, kNewYear);
}

// The label is found by its column name, behind a detail column that the reader does not need. The
// second row leaves it empty, so that unit falls back to port@address.
TEST(RecordReader, NamesUnitsByARigRecordsLabelColumn) {
    QTemporaryDir dir;
    const QString path = Write(dir, "rig.csv",
                               "time,port,address,verdict,pm25,pm10,detail,label\n"
                               "2027-01-01T00:00:00.000Z,/dev/ttyUSB0,1,ok,1,2,,A1001\n"
                               "2027-01-01T00:00:00.100Z,/dev/ttyUSB0,2,ok,1,2,,\n");
    evaluate::Evaluator evaluator(Hourly());
    ASSERT_FALSE(ReadRecord(path, evaluator));
    const evaluate::Evaluation result = evaluator.Finish("none");
    ASSERT_EQ(result.units.size(), 2u);
    EXPECT_EQ(result.units[0].label, "A1001");
    EXPECT_EQ(result.units[1].label, "/dev/ttyUSB0@2");
}

// A null pattern keeps TimeReading's default format, and an empty ms means that the text must be
// refused.
struct TimeRow {
    const char* name;
    const char* text;
    const char* zone;
    const char* pattern;
    std::optional<std::int64_t> ms;
};

class ReferenceTimes : public testing::TestWithParam<TimeRow> {};

// The zone is asserted first, so a zone that cannot be read fails under its own name and not as a
// wrong time. Comparing optionals covers both outcomes: a refused text equals nullopt, and a time
// read from it would not.
TEST_P(ReferenceTimes, ReadAsTheExportsWriteThem) {
    TimeReading reading;
    const auto zone = ZoneFromText(QString::fromLatin1(GetParam().zone));
    ASSERT_TRUE(zone) << GetParam().zone;
    reading.zone = *zone;
    if (GetParam().pattern) {
        reading.format = TimeFormat::Pattern;
        reading.pattern = QString::fromLatin1(GetParam().pattern);
    }
    EXPECT_EQ(ParseTime(GetParam().text, reading), GetParam().ms);
}

// An offset in the text wins over the zone setting: 09:00+08:00 is 01:00 UTC even with the zone at
// UTC. The zone applies to texts without one, and a named zone follows its summer time: 02:00 in
// Berlin on 1 July is midnight UTC, 181 days after New Year (31 + 28 + 31 + 30 + 31 + 30).
// Impossible dates and hours are refused, not carried over into the next day.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReferenceTimes,
    testing::Values(
        TimeRow{"isoUtc", "2027-01-01T01:00:00Z", "UTC", nullptr, kNewYear + kHour},
        TimeRow{"isoFraction", "2027-01-01T01:00:00.250Z", "UTC", nullptr, kNewYear + kHour + 250},
        TimeRow{"isoOffset", "2027-01-01T09:00:00+08:00", "UTC", nullptr, kNewYear + kHour},
        TimeRow{"blankMinutes", "2027-01-01 01:00", "UTC", nullptr, kNewYear + kHour},
        TimeRow{"unixSeconds", "1798765200", "UTC", nullptr, kNewYear + kHour},
        TimeRow{"zoneOffset", "2027-01-01 09:00", "+08:00", nullptr, kNewYear + kHour},
        TimeRow{"zoneNamed", "2027-01-01 09:00", "Asia/Shanghai", nullptr, kNewYear + kHour},
        TimeRow{"zoneNamedSummer", "2027-07-01 02:00", "Europe/Berlin", nullptr,
                kNewYear + (181 * 24) * kHour},
        TimeRow{"pattern", "01/01/2027 01:00", "UTC", "MM/dd/yyyy HH:mm", kNewYear + kHour},
        TimeRow{"noLeapDay", "2027-02-29 00:00", "UTC", nullptr, std::nullopt},
        TimeRow{"hour25", "2027-01-01T25:00", "UTC", nullptr, std::nullopt},
        TimeRow{"words", "yesterday", "UTC", nullptr, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// NA and an empty field are gaps, not errors, and a gap in one quantity leaves the other of the
// same row usable. So PM2.5 has its one average at 00:00 and PM10 has its one at 01:00.
TEST(ReferenceReader, FindsItsColumnsByTheirCommonNames) {
    QTemporaryDir dir;
    const QString path = Write(dir, "ref.csv",
                               "Site,Date Time (UTC),PM2.5 (µg/m³),PM10 (µg/m³)\n"
                               "A,2027-01-01 00:00,10.5,NA\n"
                               "A,2027-01-01 01:00,,30\n");
    evaluate::Evaluator evaluator(Hourly());
    ReferenceReading reading;
    reading.timeColumn = "Date Time (UTC)";
    ASSERT_FALSE(ReadReference(path, evaluator, reading));
    const evaluate::Evaluation result = evaluator.Finish(path.toStdString());
    const auto& pm25 = result.averagings[0].For(evaluate::Quantity::Pm25).reference;
    const auto& pm10 = result.averagings[0].For(evaluate::Quantity::Pm10).reference;
    ASSERT_EQ(pm25.size(), 1u);
    EXPECT_DOUBLE_EQ(pm25[0].value, 10.5);
    ASSERT_EQ(pm10.size(), 1u);
    EXPECT_EQ(pm10[0].startMs, kNewYear + kHour);
}

struct BadInputRow {
    const char* name;
    bool reference;  // else a record
    const char* text;
    qint64 line;
    const char* reason;
};

class BadInput : public testing::TestWithParam<BadInputRow> {};

TEST_P(BadInput, IsNamedByFileLineAndReason) {
    QTemporaryDir dir;
    const QString path = Write(dir, "input.csv", GetParam().text);
    evaluate::Evaluator evaluator(Hourly());
    const auto error =
        GetParam().reference ? ReadReference(path, evaluator, {}) : ReadRecord(path, evaluator);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->line, GetParam().line);
    EXPECT_TRUE(error->reason.contains(QString::fromUtf8(GetParam().reason)))
        << error->text().toStdString();
    // The text begins with path, line and colon, the form that editors and terminals can follow to
    // the place.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("%1:%2: ").arg(path).arg(GetParam().line)))
        << error->text().toStdString();
}

// A macro and not a constant, because adjacent string literals join at compile time and a variable
// could not be joined that way.
#define RECORD_HEADER "time,port,address,verdict,pm25,pm10\n"
INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    testing::Values(
        BadInputRow{"recordWithoutPort", false, "time,address,verdict,pm25,pm10\n", 1,
                    "no column 'port'"},
        BadInputRow{"recordTime", false,
                    RECORD_HEADER "2027-01-01T00:00:00.000Z,/dev/ttyS0,1,ok,1,2\n"
                                  "soon,/dev/ttyS0,1,ok,1,2\n",
                    3, "time 'soon'"},
        BadInputRow{"recordShortRow", false, RECORD_HEADER "2027-01-01T00:00:00.000Z,/dev/ttyS0\n",
                    2, "2 fields"},
        BadInputRow{"recordAddress", false,
                    RECORD_HEADER "2027-01-01T00:00:00.000Z,/dev/ttyS0,x1,ok,1,2\n", 2,
                    "address 'x1'"},
        BadInputRow{"recordValue", false,
                    RECORD_HEADER "2027-01-01T00:00:00.000Z,/dev/ttyS0,1,ok,12a,2\n", 2,
                    "not a number"},
        BadInputRow{"recordQuote", false,
                    RECORD_HEADER "2027-01-01T00:00:00.000Z,\"/dev/ttyS0,1,ok,1,2\n", 2,
                    "quoted field"},
        BadInputRow{"referenceWithoutTime", true, "when,pm25\n", 1, "no time column"},
        BadInputRow{"referenceWithoutPm", true, "time,o3\n", 1, "no PM2.5 or PM10 column"},
        BadInputRow{"referenceValue", true,
                    "time,pm25\n2027-01-01 00:00,12\n2027-01-01 01:00,abc\n", 3, "PM2.5 'abc'"},
        BadInputRow{"referenceInfinity", true, "time,pm25\n2027-01-01 00:00,inf\n", 2,
                    "PM2.5 'inf'"},
        BadInputRow{"referenceTime", true, "time,pm25\n2027-13-01 00:00,12\n", 2,
                    "time '2027-13-01 00:00'"}),
    [](const auto& row) { return std::string(row.param.name); });

// A file that cannot be opened has no line to name: line is 0 and the text then leaves the number
// out.
TEST(BadInput, AMissingFileIsNamed) {
    evaluate::Evaluator evaluator(Hourly());
    const auto error = ReadRecord("/nonexistent/record.csv", evaluator);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 0);
    EXPECT_TRUE(error->text().startsWith("/nonexistent/record.csv: "))
        << error->text().toStdString();
}

// A targets file overrides single figures: R² gets a minimum of 0.9 and null leaves its upper end
// open, while the PM2.5 slope and the PM10 intercept keep their defaults.
TEST(TargetsFile, KeepsTheEpaFiguresItLeavesOut) {
    QTemporaryDir dir;
    const QString path = Write(dir, "targets.json",
                               R"({"source": "house rule", "pm25": {"r_squared": [0.9, null]}})");
    InputError error;
    const auto targets = ReadTargets(path, error);
    ASSERT_TRUE(targets) << error.text().toStdString();
    EXPECT_EQ(targets->source, "house rule");
    EXPECT_EQ(targets->pm25.rSquared.min, 0.9);
    EXPECT_FALSE(targets->pm25.rSquared.Contains(0.85));
    EXPECT_EQ(targets->pm25.slope.min, 0.65);
    EXPECT_EQ(targets->pm10.intercept.max, 10);
    // A range with its ends reversed, an unknown figure name, a bound that is no number and broken
    // JSON must all be refused. A misspelt name that was ignored would silently leave the default
    // target in force.
    for (const char* bad : {R"({"pm25": {"slope": [2, 1]}})", R"({"pm25": {"tilt": [0, 1]}})",
                            R"({"pm25": {"slope": ["a", 1]}})", "[1,"}) {
        const QString file = Write(dir, "bad.json", bad);
        EXPECT_FALSE(ReadTargets(file, error)) << bad;
        EXPECT_FALSE(error.reason.isEmpty());
    }
}

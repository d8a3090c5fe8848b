// The record room's pure parts and the CSV file: rows, JSON lines, statistics, and a file that
// survives a full disk and a SIGKILL with whole rows only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <sstream>

#include "exchange/last_words.h"
#include "exchange/local_clock_text.h"
#include "exchange/statistics.h"
#include "record/csv_record.h"
#include "record/exchange_json.h"
#include "record/record_fields.h"
#include "record/recorder.h"
#include "support/hex_bytes.h"

using namespace exchange;
using namespace record;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testing_support::Hex;

const QDateTime kTime(QDate(2026, 12, 31), QTime(11, 7, 40, 123), Qt::UTC);
const char* const kRequest = "01 03 00 00 00 04 44 09 00";
const char* const kWorked = "01 03 08 00 7B 00 C8 01 0E 02 58 DF A5";

Exchange Judged(const char* request, modbus::ReplyKind awaited, const char* reply,
                std::optional<double> latency) {
    Exchange e;
    e.time = kTime;
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.baud = 9600;
    e.awaited = awaited;
    e.request = Hex(request);
    e.reply = Hex(reply);
    e.judgement = modbus::JudgeExchange(e.request, awaited, e.reply);
    e.latencyMs = latency;
    return e;
}

Exchange LineEvent(EntryKind kind, const QString& text) {
    Exchange e;
    e.kind = kind;
    e.time = kTime;
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.baud = 9600;
    e.eventText = text;
    return e;
}

const QString kHeader = QStringLiteral(
    "time,port,baud,address,function,request,reply,verdict,latency_ms,pm25,pm10,temperature,"
    "humidity,detail");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// ---- Rows

struct RowCase {
    const char* name;
    Exchange exchange;
    const char* row;
};

const RowCase kRowCases[] = {
    {"ok", Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 31.2),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,1,3,01 03 00 00 00 04 44 09 00,01 03 08 00 7B 00 "
     "C8 01 0E 02 58 DF A5,ok,31.200,12.3,20,27,60,正常：4 个寄存器"},
    {"no_reply", Judged(kRequest, modbus::ReplyKind::Measurement, "", std::nullopt),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,1,3,01 03 00 00 00 04 44 09 00,,no-reply,,,,,,"
     "无应答：未收到任何字节"},
    {"crc_decodes_nothing",
     Judged(kRequest, modbus::ReplyKind::Measurement, "01 03 08 00 7B 00 C8 01 0E 02 58 DF A4",
            12.5),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,1,3,01 03 00 00 00 04 44 09 00,01 03 08 00 7B 00 "
     "C8 01 0E 02 58 DF A4,crc,12.500,,,,,CRC 校验错误：收到 DF A4，应为 DF A5"},
    {"address_read_decodes_no_quantity",
     Judged("FA 03 00 00 00 01 91 81", modbus::ReplyKind::AddressRead, "05 03 02 00 05 89 87", 8),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,250,3,FA 03 00 00 00 01 91 81,05 03 02 00 05 89 "
     "87,ok,8.000,,,,,正常：设备地址 5"},
    {"hang_up", LineEvent(EntryKind::HangUp, QStringLiteral("线路已断开")),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,,,,,hang-up,,,,,,线路已断开"},
    {"quoted_where_csv_needs_it",
     LineEvent(EntryKind::Reconnected, QStringLiteral("back, \"COM1\"\nagain")),
     "2026-12-31T11:07:40.123Z,/dev/ttyUSB0,9600,,,,,reconnected,,,,,,\"back, "
     "\"\"COM1\"\"\nagain\""},
};

// A row is named by its case, not dumped byte by byte.
void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.name;
}

class Row : public testing::TestWithParam<RowCase> {};

TEST_P(Row, Csv) {
    EXPECT_EQ(CsvRecord::row(GetParam().exchange).toStdString(), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, Row, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& c) {
                             return std::string(c.param.name);
                         });

TEST(Row, HeaderAndTimeInUtcWhateverZoneTheTimeCameIn) {
    EXPECT_EQ(CsvRecord::header(), kHeader);
    Exchange e = Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 1.0);
    e.time = QDateTime(QDate(2027, 1, 1), QTime(3, 0, 0, 5), QTimeZone(8 * 3600));
    EXPECT_TRUE(CsvRecord::row(e).startsWith(QStringLiteral("2026-12-31T19:00:00.005Z,")));
}

// The row's own count from the epoch reads as Qt's ISO text, on either side of the epoch.
TEST(Row, TimeReadsAsQtsIsoText) {
    const QDateTime times[] = {
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1900, 3, 1), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime(QDate(2028, 2, 29), QTime(12, 34, 56, 789), Qt::UTC),
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone(-5 * 3600)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
    };
    for (const QDateTime& t : times)
        EXPECT_EQ(TimeText(t), t.toUTC().toString(Qt::ISODateWithMs)) << t.toString().toStdString();
    EXPECT_EQ(TimeText(QDateTime()), QString());
}

// The window's words are made once an exchange, and made again for an exchange changed since
// or for a copy changed apart from it.
TEST(Exchange, ShownWordsFollowWhatTheyAreMadeOf) {
    Exchange e = Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 30.0);
    const QString worked = e.shownDetail();
    EXPECT_EQ(e.shownDetail(), worked);
    EXPECT_EQ(e.shownDetail(), e.detail());
    Exchange copy = e;
    copy.reply.pop_back();
    copy.judgement = modbus::JudgeExchange(copy.request, copy.awaited, copy.reply);
    EXPECT_NE(copy.shownDetail(), worked);
    EXPECT_EQ(copy.shownDetail(), copy.detail());
    EXPECT_EQ(e.shownDetail(), worked);
    e.reply.clear();
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    EXPECT_EQ(e.shownDetail(), e.detail());
    EXPECT_NE(e.shownDetail(), worked);
}

// The words of a run of exchanges, shown or recorded, are kept while the exchanges are made
// of the same, and are each exchange's own words all along: a verdict alone, or bytes of the same
// length, do not make two exchanges' words the same.
TEST(Exchange, LastWordsAreEachExchangesOwn) {
    const auto measured = [](const char* reply) {
        return Judged(kRequest, modbus::ReplyKind::Measurement, reply, 30.0);
    };
    // Other values, the same words; a CRC that differs, other words.
    const Exchange otherValues = measured("01 03 08 00 7C 00 C8 01 0E 02 58 A9 65");
    const Exchange badCrc = measured("01 03 08 00 7B 00 C8 01 0E 02 58 DF A4");
    const Exchange otherBadCrc = measured("01 03 08 00 7B 00 C8 01 0E 02 58 DF A3");
    Exchange withUnkept = otherBadCrc;
    withUnkept.unkeptBytes = 12;
    ASSERT_EQ(otherValues.judgement.verdict, modbus::Verdict::Ok);
    ASSERT_EQ(badCrc.judgement.verdict, modbus::Verdict::Crc);
    const struct {
        const char* name;
        Exchange exchange;
    } runs[] = {
        {"a first reply", measured(kWorked)},
        {"the same again", measured(kWorked)},
        {"other values", otherValues},
        {"a bad CRC", badCrc},
        {"another bad CRC", otherBadCrc},
        {"the same with bytes past those kept", withUnkept},
        {"a line event", LineEvent(EntryKind::HangUp, QStringLiteral("线路已断开"))},
        {"the first reply after it", measured(kWorked)},
    };
    for (const LastWords::Words made : {&Exchange::shownDetail, &Exchange::detail}) {
        LastWords words(made);
        QString last;
        for (const auto& run : runs) {
            const QString own = (run.exchange.*made)();
            EXPECT_EQ(words.take(run.exchange), own != last) << run.name;
            EXPECT_EQ(words.text(), own) << run.name;
            last = own;
        }
    }
}

TEST(Json, NumbersAsNumbersAndNullWhereNothingWasDecoded) {
    const QJsonObject ok =
        ExchangeToJson(Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 31.23456));
    EXPECT_EQ(ok.value("time").toString(), "2026-12-31T11:07:40.123Z");
    EXPECT_EQ(ok.value("port").toString(), "/dev/ttyUSB0");
    EXPECT_EQ(ok.value("baud").toInteger(), 9600);
    EXPECT_EQ(ok.value("address").toInteger(), 1);
    EXPECT_EQ(ok.value("function").toInteger(), 3);
    EXPECT_EQ(ok.value("request").toString(), "01 03 00 00 00 04 44 09 00");
    EXPECT_EQ(ok.value("verdict").toString(), "ok");
    EXPECT_DOUBLE_EQ(ok.value("latency_ms").toDouble(), 31.235);
    EXPECT_DOUBLE_EQ(ok.value("pm25").toDouble(), 12.3);
    EXPECT_DOUBLE_EQ(ok.value("humidity").toDouble(), 60);
    EXPECT_EQ(ok.value("detail").toString(), QStringLiteral("正常：4 个寄存器"));
    EXPECT_EQ(ok.keys().size(), kHeader.split(',').size());
    for (const QString& field : kHeader.split(','))
        EXPECT_TRUE(ok.contains(field)) << field.toStdString();

    const QJsonObject none =
        ExchangeToJson(Judged(kRequest, modbus::ReplyKind::Measurement, "", std::nullopt));
    for (const char* field : {"latency_ms", "pm25", "pm10", "temperature", "humidity"})
        EXPECT_TRUE(none.value(field).isNull()) << field;
    const QJsonObject event = ExchangeToJson(LineEvent(EntryKind::HangUp, "x"));
    EXPECT_TRUE(event.value("address").isNull());
    EXPECT_EQ(event.value("verdict").toString(), "hang-up");
}

// ---- Statistics

TEST(Statistics, CountsEachVerdictAndLeavesLineEventsOut) {
    Statistics s;
    EXPECT_EQ(s.successRate(), 0.0);
    EXPECT_FALSE(s.latencyMinMs());
    EXPECT_FALSE(s.latencyPercentileMs(50));
    const char* const replies[] = {
        kWorked, kWorked, kWorked, "", "01 83 02 C0 F1", "01 03 08 00 7B 00 C8 01 0E 02 58 DF A4"};
    for (const char* reply : replies)
        s.add(Judged(kRequest, modbus::ReplyKind::Measurement, reply,
                     *reply ? std::optional<double>(10.0) : std::nullopt));
    s.add(LineEvent(EntryKind::HangUp, "x"));
    EXPECT_EQ(s.requests(), 6);
    EXPECT_EQ(s.good(), 3);
    EXPECT_DOUBLE_EQ(s.successRate(), 0.5);
    EXPECT_EQ(s.count(modbus::Verdict::Ok), 3);
    EXPECT_EQ(s.count(modbus::Verdict::NoReply), 1);
    EXPECT_EQ(s.count(modbus::Verdict::Exception), 1);
    EXPECT_EQ(s.count(modbus::Verdict::Crc), 1);
    EXPECT_EQ(s.count(modbus::Verdict::Incomplete), 0);
    EXPECT_EQ(s.latencies(), 5);
    s.clear();
    EXPECT_EQ(s.requests(), 0);
    EXPECT_EQ(s.count(modbus::Verdict::Ok), 0);
    EXPECT_FALSE(s.latencyMaxMs());
}

// Against the exact nearest-rank percentiles of the same latencies.
TEST(Statistics, PercentilesWithinHalfAPercentOfTheExactOnes) {
    std::mt19937 random(11);
    std::lognormal_distribution<double> spread(std::log(20.0), 1.0);
    std::vector<double> latencies;
    Statistics s;
    for (int i = 0; i < 5001; ++i) {
        const double ms = spread(random);
        latencies.push_back(ms);
        s.add(Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, ms));
    }
    std::sort(latencies.begin(), latencies.end());
    EXPECT_EQ(*s.latencyMinMs(), latencies.front());
    EXPECT_EQ(*s.latencyMaxMs(), latencies.back());
    for (double p : {1.0, 50.0, 95.0, 99.0, 99.9}) {
        const auto rank =
            static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(latencies.size())));
        const double exact = latencies[rank - 1];
        EXPECT_NEAR(*s.latencyPercentileMs(p), exact, exact * 0.005) << "p" << p;
    }
    EXPECT_EQ(*s.latencyPercentileMs(0), latencies.front());
    EXPECT_EQ(*s.latencyPercentileMs(100), latencies.back());
}

TEST(Statistics, OneLatencyIsEveryPercentile) {
    Statistics s;
    s.add(Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 7.25));
    for (double p : {0.0, 50.0, 95.0, 99.0, 100.0})
        EXPECT_EQ(*s.latencyPercentileMs(p), 7.25) << p;
}

// ---- The CSV file

class CsvFile : public testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    const Exchange ok = Judged(kRequest, modbus::ReplyKind::Measurement, kWorked, 31.2);
    const Exchange none = Judged(kRequest, modbus::ReplyKind::Measurement, "", std::nullopt);
};

// One converter for a run of exchanges in each zone, through whole-hour, half-hour and
// quarter-hour offsets, a change to and from summer time, midnight and a clock set back:
// every text is the one a conversion of its own gives.
struct ClockZone {
    const char* name;
    const char* tz;
    QDateTime from;  // UTC
};

void PrintTo(const ClockZone& zone, std::ostream* out) {
    *out << zone.name;
}

class LocalClock : public testing::TestWithParam<ClockZone> {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_)
            oldTz_ = old;
        setenv("TZ", GetParam().tz, 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_P(LocalClock, SameTextAsAConversionOfItsOwn) {
    LocalClockText text;
    std::vector<qint64> steps(200, 3 * 60'000 + 17'457);  // about 10 hours forwards
    steps.insert(steps.end(), 40, 50);                    // polling at 50 ms
    steps.push_back(-2 * 3'600'000 - 1);                  // the clock set back
    steps.insert(steps.end(), 30, 999);
    QDateTime t = GetParam().from;
    for (const qint64 step : steps) {
        ASSERT_EQ(text(t), t.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")))
            << t.toString(Qt::ISODateWithMs).toStdString();
        t = t.addMSecs(step);
    }
}

// Each run starts 5 hours before the zone's change of 2026 (or midnight where it has none).
const ClockZone kClockZones[] = {
    {"Utc", "UTC0", QDateTime(QDate(2026, 12, 31), QTime(19, 0, 59, 990), Qt::UTC)},
    {"BerlinSpring", "Europe/Berlin", QDateTime(QDate(2026, 3, 28), QTime(20, 0), Qt::UTC)},
    {"BerlinAutumn", "Europe/Berlin", QDateTime(QDate(2026, 10, 24), QTime(20, 0), Qt::UTC)},
    {"StJohnsHalfHour", "America/St_Johns", QDateTime(QDate(2026, 3, 8), QTime(0, 31), Qt::UTC)},
    {"KathmanduQuarterHour", "Asia/Kathmandu",
     QDateTime(QDate(2026, 6, 30), QTime(13, 15, 30), Qt::UTC)},
    {"LordHoweHalfHourSummer", "Australia/Lord_Howe",
     QDateTime(QDate(2026, 4, 4), QTime(10, 0), Qt::UTC)},
};
INSTANTIATE_TEST_SUITE_P(Zones, LocalClock, testing::ValuesIn(kClockZones),
                         [](const testing::TestParamInfo<ClockZone>& zone) {
                             return std::string(zone.param.name);
                         });

TEST_F(CsvFile, NewFileHasByteOrderMarkAndHeaderAndIsAppendedToWithTheSameHeader) {
    const QString p = path("record.csv");
    {
        CsvRecord csv;
        ASSERT_TRUE(csv.open(p)) << csv.errorString().toStdString();
        EXPECT_TRUE(csv.append(ok));
        EXPECT_EQ(csv.rowsWritten(), 1);
        // Written through at once, before any close.
        EXPECT_EQ(ReadAll(p),
                  "\xEF\xBB\xBF" + (kHeader + "\n" + CsvRecord::row(ok) + "\n").toUtf8());
    }
    CsvRecord again;
    ASSERT_TRUE(again.open(p));
    EXPECT_TRUE(again.append(none));
    EXPECT_EQ(again.rowsWritten(), 1);
    EXPECT_EQ(
        ReadAll(p),
        "\xEF\xBB\xBF" +
            (kHeader + "\n" + CsvRecord::row(ok) + "\n" + CsvRecord::row(none) + "\n").toUtf8());
}

// A detail worded once for a run of the same exchanges is each row's own all the same.
TEST_F(CsvFile, EachRowHasItsOwnDetail) {
    const QString p = path("record.csv");
    CsvRecord csv;
    ASSERT_TRUE(csv.open(p)) << csv.errorString().toStdString();
    QString expected = kHeader + "\n";
    for (const Exchange* e : {&ok, &ok, &none, &none, &ok}) {
        ASSERT_TRUE(csv.append(*e));
        expected += CsvRecord::row(*e) + "\n";
    }
    EXPECT_EQ(ReadAll(p), "\xEF\xBB\xBF" + expected.toUtf8());
}

TEST_F(CsvFile, ExistingFiles) {
    struct Case {
        const char* name;
        QByteArray content;
        bool opens;
        QByteArray after;  // what the file holds after one appended row
    };
    const QByteArray header = kHeader.toUtf8() + "\n";
    const QByteArray row = CsvRecord::row(ok).toUtf8() + "\n";
    const Case cases[] = {
        {"empty", "", true, "\xEF\xBB\xBF" + header + row},
        {"same_header_without_mark", header, true, header + row},
        {"same_header_crlf", kHeader.toUtf8() + "\r\n", true, kHeader.toUtf8() + "\r\n" + row},
        {"last_row_cut_short", header + "2026-12-31T11", true, header + row},
        {"header_without_line_end", kHeader.toUtf8(), true, header + row},
        {"mark_and_header_without_line_end", "\xEF\xBB\xBF" + kHeader.toUtf8(), true,
         "\xEF\xBB\xBF" + header + row},
        {"header_ending_in_cr", kHeader.toUtf8() + "\r", true, kHeader.toUtf8() + "\r\n" + row},
        {"another_header", "time,value\n1,2\n", false, "time,value\n1,2\n"},
        {"header_with_a_column_more", "\xEF\xBB\xBF" + kHeader.toUtf8() + ",extra\n", false,
         "\xEF\xBB\xBF" + kHeader.toUtf8() + ",extra\n"},
        {"no_line_end", "no header at all", false, "no header at all"},
    };
    for (const Case& c : cases) {
        const QString p = path(c.name);
        WriteAll(p, c.content);
        CsvRecord csv;
        EXPECT_EQ(csv.open(p), c.opens) << c.name;
        if (c.opens) {
            EXPECT_TRUE(csv.append(ok)) << c.name;
        } else {
            EXPECT_FALSE(csv.isOpen()) << c.name;
            EXPECT_TRUE(csv.errorString().contains(p)) << c.name;
            EXPECT_FALSE(csv.append(ok)) << c.name;
        }
        EXPECT_EQ(ReadAll(p), c.after) << c.name;
    }
}

TEST_F(CsvFile, UnwritablePathsAreRefusedWithPathAndReason) {
    // A FIFO held open with a header in it, so that a record that took it would neither block
    // in opening it nor find another header.
    const QString fifo = path("fifo.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const int fifoEnd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifoEnd, 0);
    const QByteArray header = kHeader.toUtf8() + "\n";
    ASSERT_EQ(::write(fifoEnd, header.constData(), header.size()), header.size());
    const QString notRegular = QStringLiteral("不是普通文件");
    const std::pair<QString, QString> cases[] = {
        {path("missing/record.csv"), QString::fromLocal8Bit(strerror(ENOENT))},
        {dir.path(), QString::fromLocal8Bit(strerror(EISDIR))},
        {fifo, notRegular},
        {QStringLiteral("/dev/null"), notRegular},
    };
    for (const auto& [p, reason] : cases) {
        CsvRecord csv;
        EXPECT_FALSE(csv.open(p));
        EXPECT_FALSE(csv.isOpen());
        EXPECT_TRUE(csv.errorString().contains(p)) << csv.errorString().toStdString();
        EXPECT_TRUE(csv.errorString().contains(reason)) << csv.errorString().toStdString();
        Recorder recorder;
        EXPECT_FALSE(recorder.start(p));
        EXPECT_FALSE(recorder.recording());
        EXPECT_EQ(recorder.errorString(), csv.errorString());
    }
    ::close(fifoEnd);
}

// A row belongs to the span in which it was taken, whenever it is written: one from before
// the start is not recorded, and stopping writes the rows still waiting.
TEST_F(CsvFile, RecorderWritesTheRowsTakenWhileRecording) {
    const QString p = path("span.csv");
    Recorder recorder;
    recorder.add(none);
    ASSERT_TRUE(recorder.start(p));
    recorder.add(ok);
    recorder.add(ok);
    EXPECT_TRUE(recorder.recording());
    recorder.stop();
    recorder.add(none);
    recorder.flush();
    EXPECT_EQ(recorder.rowsWritten(), 2);
    const QByteArray row = CsvRecord::row(ok).toUtf8() + "\n";
    EXPECT_EQ(ReadAll(p), "\xEF\xBB\xBF" + kHeader.toUtf8() + "\n" + row + row);
}

// The record deleted, renamed away or replaced while recording: the rows would go on into a
// file nobody finds. The recorder notices by the time it stops at the latest, says so once
// with the path, and stops.
TEST_F(CsvFile, ARecordDeletedOrMovedWhileRecordingIsAFailure) {
    struct Case {
        const char* name;
        std::function<void(const QString& p)> take;
        const char* reason;
    };
    const Case cases[] = {
        {"deleted", [](const QString& p) { QFile::remove(p); }, "已被删除"},
        {"renamed_away", [](const QString& p) { QFile::rename(p, p + ".old"); }, "已不是"},
        {"replaced",
         [](const QString& p) {
             QFile::rename(p, p + ".old");
             WriteAll(p, "\xEF\xBB\xBF" + kHeader.toUtf8() + "\n");
         },
         "已不是"},
    };
    for (const Case& c : cases) {
        const QString p = path(c.name);
        CsvRecord csv;
        ASSERT_TRUE(csv.open(p)) << c.name;
        EXPECT_TRUE(csv.append(ok));
        EXPECT_TRUE(csv.stillNamed()) << c.name;
        c.take(p);
        EXPECT_FALSE(csv.stillNamed()) << c.name;
        EXPECT_TRUE(csv.errorString().contains(p)) << csv.errorString().toStdString();
        EXPECT_TRUE(csv.errorString().contains(QString::fromUtf8(c.reason)))
            << csv.errorString().toStdString();
    }

    const QString p = path("recorder.csv");
    Recorder recorder;
    QStringList messages;
    QObject::connect(&recorder, &Recorder::failed, [&](const QString& m) { messages << m; });
    ASSERT_TRUE(recorder.start(p));
    recorder.add(ok);
    recorder.flush();
    QFile::remove(p);
    recorder.add(ok);
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(p) && messages[0].contains(QStringLiteral("已被删除")))
        << messages[0].toStdString();
    EXPECT_EQ(recorder.errorString(), messages[0]);
}

// A file size limit makes the operating system refuse a write, as a full disk does: the row
// cut short is taken back, and the recorder stops and reports once.
TEST_F(CsvFile, AFailedWriteStopsRecordingOnceLeavingWholeRows) {
    const QString p = path("limited.csv");
    const QByteArray row = CsvRecord::row(ok).toUtf8() + "\n";
    const rlim_t limit = static_cast<rlim_t>(3 + kHeader.toUtf8().size() + 1 + 2 * row.size() + 10);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);

    Recorder recorder;
    QStringList messages;
    int changes = 0;
    QObject::connect(&recorder, &Recorder::failed, [&](const QString& m) { messages << m; });
    QObject::connect(&recorder, &Recorder::stateChanged, [&] { ++changes; });
    ASSERT_TRUE(recorder.start(p));
    rlimit small = before;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 5; ++i)
        recorder.add(ok);
    recorder.flush();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.rowsWritten(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(p));
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(strerror(EFBIG))) ||
                messages[0].contains(QString::fromLocal8Bit(strerror(ENOSPC))))
        << messages[0].toStdString();
    EXPECT_EQ(changes, 2);  // started; stopped after two rows
    EXPECT_EQ(ReadAll(p), "\xEF\xBB\xBF" + kHeader.toUtf8() + "\n" + row + row);
}

// Programs that start a record on the same new file at the same moment: one header between
// them, and every row after it.
TEST_F(CsvFile, StartsAtTheSameMomentOnANewFileWriteOneHeader) {
    constexpr int kRounds = 20;
    constexpr int kWriters = 4;
    const QByteArray row = CsvRecord::row(ok).toUtf8() + "\n";
    const QByteArray wanted = "\xEF\xBB\xBF" + kHeader.toUtf8() + "\n" + row.repeated(kWriters);
    for (int round = 0; round < kRounds; ++round) {
        const QString p = dir.filePath(QStringLiteral("race%1.csv").arg(round));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> writers;
        for (int i = 0; i < kWriters; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char c;
                (void)!::read(gate[0], &c, 1);  // returns when the parent closes the gate
                CsvRecord csv;
                _exit(csv.open(p) && csv.append(ok) ? 0 : 1);
            }
            writers.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]);  // all of them at once
        for (const pid_t child : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_EQ(ReadAll(p), wanted) << "round " << round;
    }
}

// A child appends rows as fast as it can until it is killed; the file holds whole rows only.
TEST_F(CsvFile, KilledMidWritingLeavesWholeRows) {
    const QString p = path("killed.csv");
    Exchange big = ok;
    big.reply.resize(1000, 0x00);  // wide rows (extra bytes, in two columns) make a cut more likely
    const QByteArray row = CsvRecord::row(big).toUtf8() + "\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CsvRecord csv;
        if (!csv.open(p))
            _exit(1);
        for (;;) {
            if (!csv.append(big))
                _exit(2);
        }
    }
    const qint64 enough = 200 * row.size();
    while (QFileInfo(p).size() < enough) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the writer ended early";
        usleep(1000);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    QByteArray content = ReadAll(p);
    const QByteArray start = "\xEF\xBB\xBF" + kHeader.toUtf8() + "\n";
    ASSERT_TRUE(content.startsWith(start));
    content.remove(0, start.size());
    ASSERT_GE(content.size(), enough - start.size());
    // Whole rows, then at most the row being written, cut where the kill stopped it.
    const int whole = static_cast<int>(content.size() / row.size());
    EXPECT_EQ(content.left(whole * row.size()), row.repeated(whole));
    EXPECT_TRUE(row.startsWith(content.mid(whole * row.size())));

    // Recording again cuts the unfinished row off and appends after the whole ones.
    CsvRecord again;
    ASSERT_TRUE(again.open(p)) << again.errorString().toStdString();
    ASSERT_TRUE(again.append(big));
    again.close();
    EXPECT_EQ(ReadAll(p), start + row.repeated(whole + 1));
}

}  // namespace

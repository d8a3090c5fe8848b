// Every exchange judged, on the real window: what a broken or missing reply shows, the grey
// of stale values, the tooltips, the statistics and the record against the simulated sensor.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTime>
#include <QToolTip>

#include "record/csv_record.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_fixture.h"

using form::StatusImage;
using modbus::Verdict;
using testing_support::SimWindowFixture;
using testing_support::StandardSensor;
using testing_support::WindowFixture;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(pmsim::LineConfig)

namespace {

const QByteArray kWorkedReply = QByteArray::fromHex("010308007B00C8010E0258DFA5");
const QColor kGrey(128, 128, 128);
const char kChildRecordEnv[] = "PMTEST_TEST_RECORD_CHILD";
constexpr int kColumns = 14;

QStringList Values(const testing_support::WindowAccess& f) {
    return {f.text("txtValue_0"), f.text("txtValue_1"), f.text("txtValue_2"), f.text("txtValue_3")};
}

QColor Colour(const testing_support::WindowAccess& f, int box) {
    return f.edit(qPrintable(QString("txtValue_%1").arg(box)))->palette().color(QPalette::Text);
}

void Send(WindowFixture& f, const QByteArray& reply) {
    f.com1.write({reply.begin(), reply.end()});
}

// The fields of one CSV row: quoted fields may hold commas and doubled quotes.
QStringList CsvFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// The rows of a record file after its byte-order mark and header; fails on a row that is not
// whole.
QList<QStringList> RecordRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    QList<QStringList> rows;
    if (!all.startsWith("\xEF\xBB\xBFtime,port,baud,")) {
        qWarning("no byte-order mark and header");
        return {};
    }
    if (!all.endsWith('\n')) {
        qWarning("the last row is not whole");
        return {};
    }
    QStringList lines = QString::fromUtf8(all).split('\n');
    lines.removeFirst();  // the header
    lines.removeLast();   // after the last line end
    for (const QString& line : lines)
        rows << CsvFields(line);
    return rows;
}

pmsim::LineConfig Instant() {
    pmsim::LineConfig l;
    l.instant = true;
    return l;
}

void PollFor(testing_support::WindowAccess& f, int periodMs, int ms) {
    f.setText("txtTimerSet", QString::number(periodMs));
    f.click("cmdOneM");
    QTest::qWait(ms);
    f.click("cmdStopOnce");
}

// The child process of recordKilledMidPollingHoldsWholeRows: the window polls the simulator
// with recording on until it is killed.
int RunRecordingChild(int argc, char** argv, const QString& path) {
    QApplication application(argc, argv);
    testing_support::RecordingMessages messages;
    app::MainWindow window(&messages);
    window.show();
    window.startRecording(path);
    window.findChild<QLineEdit*>("txtTimerSet")->setText("50");
    window.findChild<QPushButton*>("cmdOneM")->click();
    return QApplication::exec();
}

}  // namespace

class JudgedExchangeTest : public QObject {
    Q_OBJECT

  private slots:
    // A reply that cannot be trusted writes no value and leaves the yellow disc; its bytes
    // show, and its receive event counts. One below the threshold shows at its deadline.
    // A frame from another address or with another byte count is not this sensor's answer,
    // however good its CRC: it writes no value either.
    void untrustedRepliesShowNoValue_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("events");
        QByteArray byteCount255 = QByteArray::fromHex("0103FF") + QByteArray(255, '\0');
        byteCount255 += QByteArray::fromHex("14AE");
        QTest::newRow("CRC broken")
            << QByteArray::fromHex("010308007B00C8010E0258DFA4") << "crc" << 1;
        QTest::newRow("other function")
            << QByteArray::fromHex("010408007B00C8010E02586E7F") << "other-function" << 1;
        QTest::newRow("exception, below the threshold")
            << QByteArray::fromHex("018302C0F1") << "exception" << 0;
        QTest::newRow("part of a reply, at the deadline")
            << QByteArray::fromHex("010308007B00C8") << "incomplete" << 0;
        QTest::newRow("other address")
            << QByteArray::fromHex("070308270F270F03E703E795BE") << "other-address" << 1;
        QTest::newRow("byte count 255") << byteCount255 << "byte-count" << 1;
    }

    void untrustedRepliesShowNoValue() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, key);
        QFETCH(int, events);
        QTemporaryDir dir;
        const QString path = dir.filePath("record.csv");
        WindowFixture f;
        f.window->startRecording(path);
        f.tracker().setTimeoutMs(200);
        f.click("comDoOnce");
        f.com1.read(9);
        Send(f, reply);
        const QString bytes = " " + QString(testing_support::Hex(reply));
        QTRY_COMPARE(f.text("txtState"), bytes);
        QTRY_VERIFY(!f.tracker().exchangeOpen());
        // A long reply may come in more than one receive event: it counts once.
        QCOMPARE(f.text("lblErrCounter"), QString::number(events));
        QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(f.front(), StatusImage::ImgYellow);
        QCOMPARE(f.statistics().good(), 0);
        QCOMPARE(f.statistics().requests(), 1);
        QTRY_COMPARE(RecordRows(path).size(), qsizetype(1));
        const QList<QStringList> rows = RecordRows(path);
        QCOMPARE(rows[0][7], key);
        QCOMPARE(rows[0][6], QString(testing_support::Hex(reply)));
        QCOMPARE(rows[0].mid(9, 4), (QStringList{"", "", "", ""}));
    }

    // A burst of any size shows only its last bytes, as many as an exchange keeps.
    void aLongBurstShowsItsLastBytes() {
        WindowFixture f;
        QByteArray burst;
        for (int k = 0; k < 3000; ++k)
            burst += char(k % 251);
        Send(f, burst);  // threshold 1 since start-up: one event takes it all
        QTRY_VERIFY(!f.text("txtState").isEmpty());
        QCOMPARE(f.text("txtState"),
                 " … " + QString(testing_support::Hex(burst.right(exchange::kKeptReplyBytes))));
    }

    void staleValuesTurnGreyAndGoodRepliesBlack() {
        WindowFixture f;
        f.tracker().setTimeoutMs(200);
        f.click("comDoOnce");
        f.com1.read(9);
        Send(f, kWorkedReply);
        QTRY_COMPARE(f.text("txtValue_3"), QString("60"));
        for (int box = 0; box < 4; ++box)
            QCOMPARE(Colour(f, box), QColor(Qt::black));

        f.click("comDoOnce");  // no reply: every value is old once the deadline passes
        f.com1.read(9);
        QCOMPARE(Colour(f, 0), QColor(Qt::black));
        QTRY_COMPARE(Colour(f, 0), kGrey);
        for (int box = 1; box < 4; ++box)
            QCOMPARE(Colour(f, box), kGrey);
        QCOMPARE(f.text("txtValue_0").isEmpty(), false);

        f.setText("txtDataLength", "1");  // renews PM2.5 alone
        f.click("comDoOnce");
        f.com1.read(9);
        Send(f, QByteArray::fromHex("010302007BF867"));
        QTRY_COMPARE(Colour(f, 0), QColor(Qt::black));
        for (int box = 1; box < 4; ++box)
            QCOMPARE(Colour(f, box), kGrey);

        f.click("comDoOnce");  // a broken reply renews nothing
        f.com1.read(9);
        Send(f, QByteArray::fromHex("010302007BF866"));
        QTRY_COMPARE(Colour(f, 0), kGrey);
    }

    void tooltipsGiveTheLastVerdict_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("latency");
        QTest::newRow("good") << kWorkedReply << "正常：4 个寄存器" << true;
        QTest::newRow("broken") << QByteArray::fromHex("010308007B00C8010E0258DFA4")
                                << "CRC 校验错误：收到 DF A4，应为 DF A5" << true;
        QTest::newRow("missing") << QByteArray() << "无应答：未收到任何字节" << false;
    }

    void tooltipsGiveTheLastVerdict() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, detail);
        QFETCH(bool, latency);
        WindowFixture f;
        f.tracker().setTimeoutMs(200);
        widgets::HexBox* txtState = f.get<widgets::HexBox>("txtState");
        const QString before = QTime::currentTime().toString("hh:mm:ss.zzz");
        f.click("comDoOnce");
        const QString after = QTime::currentTime().toString("hh:mm:ss.zzz");
        f.com1.read(9);
        Send(f, reply);
        // What the mouse shows, and what a screen reader is told.
        const auto tooltip = [txtState] {
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), txtState->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(txtState, &help);
            return QToolTip::text();
        };
        QTRY_VERIFY(!tooltip().isEmpty());
        const QString tip = tooltip();
        const QRegularExpression form(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(detail) + " · (\\d\\d:\\d\\d:\\d\\d\\.\\d{3})" +
            (latency ? " · \\d+\\.\\d ms" : "")));
        const QRegularExpressionMatch match = form.match(tip);
        QVERIFY2(match.hasMatch(), qPrintable(tip));
        // The time of the request, in local time.
        QVERIFY2(match.captured(1) >= before && match.captured(1) <= after, qPrintable(tip));
        QCOMPARE(QAccessible::queryAccessibleInterface(txtState)->text(QAccessible::Description),
                 tip);
        for (const char* image : {"imgNotConnected", "ImgYellow", "imgConnected"})
            QCOMPARE(f.get<QLabel>(image)->toolTip(), "数据采集通讯状态指示\n" + detail);
    }

    // Polling the simulator with its faults: the statistics count every request once, and
    // agree with what the simulator says it did.
    void statisticsAgainstTheSimulator_data() {
        QTest::addColumn<pmsim::LineConfig>("line");
        pmsim::LineConfig drop = Instant();
        drop.faults.dropShare = 0.4;
        QTest::newRow("--drop") << drop;
        pmsim::LineConfig corrupt = Instant();
        corrupt.faults.corruptShare = 0.4;
        QTest::newRow("--corrupt") << corrupt;
        pmsim::LineConfig exception = Instant();
        exception.faults.exception = 0x02;
        QTest::newRow("--exception") << exception;
    }

    void statisticsAgainstTheSimulator() {
        QFETCH(pmsim::LineConfig, line);
        SimWindowFixture f(StandardSensor(), line);
        PollFor(f, 50, 1500);
        QTRY_VERIFY(!f.tracker().exchangeOpen());
        const exchange::Statistics& s = f.statistics();
        const pmsim::LineStats seen = f.server.stats();
        QVERIFY(s.requests() > 10);
        QCOMPARE(s.requests(), f.text("lblCounter").toLongLong() - 1);  // polling starts at 1
        QCOMPARE(s.requests(), static_cast<qint64>(seen.requests));
        std::int64_t sum = 0;
        for (int v = 0; v < exchange::kVerdicts; ++v)
            sum += s.count(static_cast<Verdict>(v));
        QCOMPARE(sum, s.requests());
        QCOMPARE(s.count(Verdict::NoReply), static_cast<qint64>(seen.dropped));
        QCOMPARE(s.count(Verdict::NoReply) + static_cast<qint64>(seen.replies), s.requests());
        if (line.faults.dropShare > 0) {
            QVERIFY(seen.dropped > 0);
            QCOMPARE(s.good(), static_cast<qint64>(seen.replies));
        }
        if (line.faults.corruptShare > 0) {
            QVERIFY(s.good() > 0);
            QVERIFY(s.good() < s.requests());
            QVERIFY(s.count(Verdict::Crc) > 0);
        }
        if (line.faults.exception) {
            QCOMPARE(s.count(Verdict::Exception), s.requests());
            QCOMPARE(Values(f), (QStringList{"0", "0", "0", "0"}));
            QVERIFY(f.front() != StatusImage::imgConnected);
        } else {
            QCOMPARE(Values(f), testing_support::kStandardTexts);
        }
        // A reply complete at its receive event has a latency; one judged at its deadline
        // (an exception below the threshold) has none.
        QVERIFY(s.latencies() >= s.good());
        QVERIFY(s.latencies() <= s.requests() - s.count(Verdict::NoReply));
        if (line.faults.exception)
            QCOMPARE(s.latencies(), 0);

        // They restart with the counters.
        f.click("cmdOneM");
        QCOMPARE(s.requests(), 0);
        f.click("cmdStopOnce");
        QVERIFY(f.messages.shown.empty());
    }

    // One row per request, its values as the boxes showed them.
    void recordAgainstTheSimulator() {
        QTemporaryDir dir;
        const QString path = dir.filePath("record.csv");
        pmsim::LineConfig line = Instant();
        line.faults.dropShare = 0.3;
        SimWindowFixture f(StandardSensor(), line);
        f.window->startRecording(path);
        PollFor(f, 50, 1200);
        QTRY_VERIFY(!f.tracker().exchangeOpen());
        const QList<QStringList> rows = RecordRows(path);
        QCOMPARE(rows.size(), static_cast<qsizetype>(f.server.stats().requests));
        QCOMPARE(rows.size(), f.text("lblCounter").toInt() - 1);
        qsizetype dropped = 0;
        for (const QStringList& row : rows) {
            QCOMPARE(row.size(), kColumns);
            QCOMPARE(row[1], QString::fromStdString(f.server.devicePath()));
            QCOMPARE(row[2], QString("9600"));
            QCOMPARE(row[5], QString("01 03 00 00 00 04 44 09 00"));
            if (row[7] == "no-reply") {
                ++dropped;
                QCOMPARE(row.mid(9, 4), (QStringList{"", "", "", ""}));
            } else {
                QCOMPARE(row[7], QString("ok"));
                QCOMPARE(row.mid(9, 4), testing_support::kStandardTexts);
            }
        }
        QCOMPARE(dropped, static_cast<qsizetype>(f.server.stats().dropped));
        QVERIFY(dropped > 0);
        // The last row's values are the boxes' values, black; after a missing reply, grey.
        QCOMPARE(Values(f), testing_support::kStandardTexts);
        QCOMPARE(Colour(f, 0), rows.last()[7] == "ok" ? QColor(Qt::black) : kGrey);
        QVERIFY(f.messages.shown.empty());
    }

    // A recording that cannot start or goes on failing: one message with the path and the
    // reason, no recording, and measuring goes on.
    void recordFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");  // written first, when the path is in the dir
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("fifo");  // the path is a FIFO, held open with the content in it
        QTest::newRow("unwritable path") << "/nonexistent/folder/record.csv" << QByteArray()
                                         << "No such file or directory" << false;
        QTest::newRow("another header")
            << "other.csv" << QByteArray("a,b,c\n1,2,3\n") << "另一种表头" << false;
        // With a header in it, a record that took the FIFO would neither block nor refuse it.
        QTest::newRow("a FIFO") << "record.fifo" << record::CsvRecord::header().toUtf8() + "\n"
                                << "不是普通文件" << true;
    }

    void recordFailures() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        if (!path.startsWith('/'))
            path = dir.filePath(path);
        int fifoEnd = -1;
        const auto closeFifo = qScopeGuard([&fifoEnd] {
            if (fifoEnd >= 0)
                ::close(fifoEnd);
        });
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            fifoEnd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(fifoEnd >= 0);
            QCOMPARE(::write(fifoEnd, content.constData(), content.size()), content.size());
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        SimWindowFixture f(StandardSensor(), Instant());
        f.window->startRecording(path);
        QTRY_COMPARE(f.messages.shown.size(), 1u);
        const QString message = f.messages.shown.front().text;
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QVERIFY(!f.window->monitor().recorder().recording());

        f.click("comDoOnce");
        QTRY_COMPARE(Values(f), testing_support::kStandardTexts);
        QTest::qWait(50);
        QCOMPARE(f.messages.shown.size(), 1u);
        if (!content.isEmpty() && !fifo) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // A write that fails while polling (here the file may grow no further, as on a full
    // disk): one message, recording stops, polling goes on.
    void recordWriteFailureStopsRecordingOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("full.csv");
        SimWindowFixture f(StandardSensor(), Instant());
        f.window->startRecording(path);
        QVERIFY(f.window->monitor().recorder().recording());
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 600);  // a few rows
        ::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTRY_COMPARE(f.messages.shown.size(), 1u);
        setrlimit(RLIMIT_FSIZE, &saved);
        const QString message = f.messages.shown.front().text;
        QVERIFY2(message.contains(path) && message.contains("无法写入记录文件"),
                 qPrintable(message));
        QVERIFY(!f.window->monitor().recorder().recording());
        const int requests = f.text("lblCounter").toInt();
        QTRY_VERIFY(f.text("lblCounter").toInt() > requests + 5);
        f.click("cmdStopOnce");
        QCOMPARE(f.messages.shown.size(), 1u);
        QVERIFY(RecordRows(path).size() >= 1);
    }

    // The record deleted or moved away while polling: the window notices within a second or
    // so, shows one message, and stops recording; polling goes on.
    void recordTakenAwayWhilePolling_data() {
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("deleted") << false << "已被删除";
        QTest::newRow("renamed away") << true << "已不是正在记录的文件";
    }

    void recordTakenAwayWhilePolling() {
        QFETCH(bool, renamed);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("taken.csv");
        SimWindowFixture f(StandardSensor(), Instant());
        f.window->startRecording(path);
        QVERIFY(f.window->monitor().recorder().recording());
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTRY_VERIFY(RecordRows(path).size() >= 3);
        QVERIFY(renamed ? QFile::rename(path, path + ".old") : QFile::remove(path));
        QTRY_COMPARE(f.messages.shown.size(), 1u);
        const QString message = f.messages.shown.front().text;
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QVERIFY(!f.window->monitor().recorder().recording());
        const int requests = f.text("lblCounter").toInt();
        QTRY_VERIFY(f.text("lblCounter").toInt() > requests + 5);
        f.click("cmdStopOnce");
        QCOMPARE(f.messages.shown.size(), 1u);
        QVERIFY(!QFileInfo::exists(path));
    }

    // The window, recording while it polls, killed at once: only whole rows stay.
    void recordKilledMidPollingHoldsWholeRows() {
        QTemporaryDir dir;
        const QString path = dir.filePath("killed.csv");
        pmsim::LineServer server(StandardSensor(), Instant());
        QVERIFY(server.openPseudoTerminal());
        server.start();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildRecordEnv, path);
        env.insert("PMTEST_PORTS", QString::fromStdString(server.devicePath()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(RecordRows(path).size() >= 20, 20000);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        server.stop();

        const QList<QStringList> rows = RecordRows(path);
        QVERIFY(rows.size() >= 20);
        for (const QStringList& row : rows) {
            QCOMPARE(row.size(), kColumns);
            QVERIFY2(modbus::VerdictFromKey(row[7].toStdString()).has_value(),
                     qPrintable(row.join(',')));
        }
        // At most the exchange in flight was lost.
        QVERIFY(static_cast<std::uint64_t>(rows.size()) + 1 >= server.stats().requests);
    }

    // pmtest --record FILE records from start-up.
    void recordOptionStartsRecording() {
        QTemporaryDir dir;
        const QString path = dir.filePath("started.csv");
        pmsim::LineServer server(StandardSensor(), Instant());
        QVERIFY(server.openPseudoTerminal());
        server.start();
        QProcess pmtest;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PMTEST_PORTS", QString::fromStdString(server.devicePath()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        pmtest.setProcessEnvironment(env);
        pmtest.start(PMTEST_BINARY, {"--record", path});
        QVERIFY(pmtest.waitForStarted());
        const auto content = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!content().isEmpty(), 10000);
        QCOMPARE(content(),
                 QByteArray("\xEF\xBB\xBFtime,port,baud,address,function,request,reply,"
                            "verdict,latency_ms,pm25,pm10,temperature,humidity,detail\n"));
        pmtest.kill();
        QVERIFY(pmtest.waitForFinished());
        server.stop();
    }
};

int main(int argc, char** argv) {
    const QString childRecord = qEnvironmentVariable(kChildRecordEnv);
    if (!childRecord.isEmpty())
        return RunRecordingChild(argc, argv, childRecord);
    QApplication application(argc, argv);
    JudgedExchangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "judged_exchange_test.moc"

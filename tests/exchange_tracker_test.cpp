// The exchange tracker over the real serial control on a pseudo-terminal: each request ends in
// exactly one finished(), at its complete reply, at the next request or at the timeout.
#include <QElapsedTimer>
#include <QTest>

#include <QTemporaryDir>

#include "exchange/exchange_runner.h"
#include "exchange/exchange_tracker.h"
#include "exchange/statistics.h"
#include "line_server.h"
#include "modbus/request_frames.h"
#include "record/recorder.h"
#include "serial/serial_port.h"
#include "support/pty_peer.h"

using exchange::Exchange;
using exchange::ExchangeTracker;
using serial::SerialPort;
using testing_support::PtyPeer;
using Bytes = std::vector<std::uint8_t>;
using Pieces = std::vector<Bytes>;

Q_DECLARE_METATYPE(modbus::ReplyKind)
Q_DECLARE_METATYPE(pmsim::Faults)
Q_DECLARE_METATYPE(exchange::ExchangeRunner::Arming)

namespace {

Bytes Hex(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text));
    return {raw.begin(), raw.end()};
}

constexpr int kTimeoutMs = 500;

// The sender and the receive handler as the window has them: the sender ends the open
// exchange before it empties the buffer, and the handler hands every received byte over.
struct Line {
    explicit Line(PtyPeer& peer) : Line(peer.devicePath()) {}
    explicit Line(const QString& device) : tracker(port) {
        qputenv("PMTEST_PORTS", device.toLocal8Bit());
        port.setCommPort(1);
        port.setSettings("19200,N,8,1");
        if (!port.setPortOpen(true))
            qFatal("cannot open %s", qPrintable(port.errorString()));
        port.setInputLen(0);
        port.setInputMode(1);
        tracker.setTimeoutMs(kTimeoutMs);
        QObject::connect(&port, &SerialPort::OnComm, [this] {
            if (port.CommEvent() != serial::comEvReceive)
                return;
            // Input() takes every byte in; emptying the buffer after it as well would throw
            // away a byte that came in between, which a reply handed over byte by byte on a
            // busy machine does.
            const Bytes bytes = port.Input();
            judged.push_back(tracker.received(bytes).verdict);
        });
        QObject::connect(&tracker, &ExchangeTracker::finished,
                         [this](const Exchange& e) { finished.push_back(e); });
    }

    void send(const Bytes& frame, modbus::ReplyKind awaited, int threshold) {
        tracker.endOpen();
        port.setInBufferCount(0);
        port.setRThreshold(threshold);
        sentAt.start();
        port.Output(frame);
        tracker.begin(frame, awaited);
    }

    SerialPort port;
    ExchangeTracker tracker;
    std::vector<Exchange> finished;
    std::vector<modbus::Verdict> judged;
    QElapsedTimer sentAt;
};

const Bytes kRead = Hex("010300000004440900");
const Bytes kWorked = Hex("010308007B00C8010E0258DFA5");

}  // namespace

class ExchangeTrackerTest : public QObject {
    Q_OBJECT

  private slots:
    void oneExchange_data() {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<modbus::ReplyKind>("awaited");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("latency");
        QTest::addColumn<bool>("atDeadline");

        const auto M = modbus::ReplyKind::Measurement;
        QTest::newRow("good reply") << kRead << M << 13 << Pieces{kWorked} << "ok" << true << false;
        // A threshold of 1 hands every piece over: the first leaves the exchange open.
        QTest::newRow("reply in pieces")
            << kRead << M << 1 << Pieces{Hex("010308007B"), Hex("00C8010E0258DFA5")} << "ok" << true
            << false;
        QTest::newRow("broken reply finishes at once")
            << kRead << M << 13 << Pieces{Hex("010308007B00C8010E0258DFA4")} << "crc" << true
            << false;
        QTest::newRow("no reply until the timeout")
            << kRead << M << 13 << Pieces{} << "no-reply" << false << true;
        QTest::newRow("exception below the threshold, judged at the deadline")
            << kRead << M << 13 << Pieces{Hex("018302C0F1")} << "exception" << false << true;
        QTest::newRow("part of a reply at the deadline")
            << kRead << M << 13 << Pieces{Hex("010308007B")} << "incomplete" << false << true;
        // The threshold of 6 raises the event with six bytes of the eight-byte echo; the last
        // two wait in the port until the deadline.
        QTest::newRow("address change echo completed at the deadline")
            << Hex("01060B000007CA2C") << modbus::ReplyKind::AddressChange << 6
            << Pieces{Hex("01060B000007"), Hex("CA2C")} << "ok" << false << true;
        QTest::newRow("address change acknowledged")
            << Hex("01060B000007CA2C") << modbus::ReplyKind::AddressChange << 6
            << Pieces{Hex("01060107A18B")} << "ok" << true << false;
        QTest::newRow("address read at the threshold of its reply")
            << Hex("FA03000000019181") << modbus::ReplyKind::AddressRead << 7
            << Pieces{Hex("05030200058987")} << "ok" << true << false;
    }

    void oneExchange() {
        QFETCH(Bytes, request);
        QFETCH(modbus::ReplyKind, awaited);
        QFETCH(int, threshold);
        QFETCH(Pieces, pieces);
        QFETCH(QString, key);
        QFETCH(bool, latency);
        QFETCH(bool, atDeadline);

        PtyPeer peer;
        Line line(peer);
        line.send(request, awaited, threshold);
        QCOMPARE(peer.read(request.size()),
                 QByteArray(reinterpret_cast<const char*>(request.data()),
                            static_cast<qsizetype>(request.size())));
        QVERIFY(line.tracker.exchangeOpen());
        Bytes all;
        std::size_t buffered = 0;
        std::size_t events = 0;
        for (const Bytes& piece : pieces) {
            peer.write(piece);
            all.insert(all.end(), piece.begin(), piece.end());
            buffered += piece.size();
            if (static_cast<int>(buffered) >= threshold) {  // the receive handler takes them
                ++events;
                QTRY_COMPARE(line.judged.size(), events);
                buffered = 0;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(line.finished.size(), std::size_t{1}, 5 * kTimeoutMs);
        const qint64 elapsedMs = line.sentAt.elapsed();
        const Exchange& e = line.finished[0];
        QCOMPARE(e.key(), key);
        QCOMPARE(e.request, request);
        QCOMPARE(e.reply, all);
        QCOMPARE(e.awaited, awaited);
        QCOMPARE(e.port, peer.devicePath());
        QCOMPARE(e.baud, 19200);
        QCOMPARE(e.endedAtDeadline, atDeadline);
        QCOMPARE(e.latencyMs.has_value(), latency);
        if (latency)
            QVERIFY2(*e.latencyMs > 0 && *e.latencyMs <= static_cast<double>(elapsedMs) + 1,
                     qPrintable(QString::number(*e.latencyMs)));
        if (atDeadline)  // not before the timeout: nothing but the timer ended it
            QVERIFY(elapsedMs >= kTimeoutMs);
        QVERIFY(e.time.isValid() && e.time.timeSpec() == Qt::UTC);
        QVERIFY(!line.tracker.exchangeOpen());
        QCOMPARE(line.tracker.current().key(), key);

        // Past the deadline of a finished exchange nothing more comes.
        QTest::qWait(static_cast<int>(std::max<qint64>(0, kTimeoutMs - line.sentAt.elapsed())) +
                     100);
        QCOMPARE(line.finished.size(), std::size_t{1});
    }

    // The runner's two ways of arming the threshold, shown by an exception reply, shorter than
    // the reply awaited: following, it is judged once the whole reply is due, with its
    // latency, and later bytes raise no event; armed once, as the window's requests are, it
    // waits for the deadline without an event, and later bytes still raise one, of no request.
    void runnerArming_data() {
        QTest::addColumn<exchange::ExchangeRunner::Arming>("arming");
        QTest::addColumn<std::vector<std::uint64_t>>("events");
        QTest::addColumn<bool>("atDeadline");
        using Arming = exchange::ExchangeRunner::Arming;
        QTest::newRow("following") << Arming::Following << std::vector<std::uint64_t>{1} << false;
        QTest::newRow("armed once") << Arming::Fixed << std::vector<std::uint64_t>{0} << true;
    }

    void runnerArming() {
        QFETCH(exchange::ExchangeRunner::Arming, arming);
        QFETCH(std::vector<std::uint64_t>, events);
        QFETCH(bool, atDeadline);

        PtyPeer peer;
        qputenv("PMTEST_PORTS", peer.devicePath().toLocal8Bit());
        SerialPort port;
        port.setCommPort(1);
        port.setSettings("19200,N,8,1");
        QVERIFY(port.setPortOpen(true));
        exchange::ExchangeRunner runner(port);
        runner.setTimeoutMs(kTimeoutMs);
        runner.setArming(arming);
        std::vector<std::uint64_t> received;
        std::vector<Exchange> finished;
        connect(&runner, &exchange::ExchangeRunner::received,
                [&](const Bytes&, const modbus::Judgement&, std::uint64_t request) {
                    received.push_back(request);
                });
        connect(&runner, &exchange::ExchangeRunner::finished,
                [&](const Exchange& e) { finished.push_back(e); });

        const exchange::SensorRequest read = exchange::ValuesRead(1);
        runner.send(read);
        QCOMPARE(peer.read(read.frame.size()).size(), qsizetype(read.frame.size()));
        peer.write(Hex("018302C0F1"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), std::size_t{1}, 5 * kTimeoutMs);
        QCOMPARE(finished[0].key(), QStringLiteral("exception"));
        QCOMPARE(finished[0].endedAtDeadline, atDeadline);
        QCOMPARE(finished[0].latencyMs.has_value(), !atDeadline);

        // A reply's length of noise after the exchange.
        peer.write(Bytes(static_cast<std::size_t>(read.replyLength), 0x55));
        QTest::qWait(200);
        QCOMPARE(received, events);
        QCOMPARE(finished.size(), std::size_t{1});
    }

    // The next request is the open exchange's deadline, long before the timeout: it takes the
    // bytes waiting below the threshold.
    void nextRequestEndsTheOpenOne() {
        PtyPeer peer;
        Line line(peer);
        line.tracker.setTimeoutMs(60000);
        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        peer.read(kRead.size());
        peer.write(Hex("018302C0F1"));
        QTRY_COMPARE(line.port.InBufferCount(), 5);
        QVERIFY(line.finished.empty());

        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        QCOMPARE(line.finished.size(), std::size_t{1});
        QCOMPARE(line.finished[0].key(), QStringLiteral("exception"));
        QCOMPARE(line.finished[0].reply, Hex("018302C0F1"));
        QVERIFY(line.finished[0].endedAtDeadline);
        QVERIFY(!line.finished[0].latencyMs);
        QVERIFY(line.tracker.exchangeOpen());

        peer.read(kRead.size());
        peer.write(kWorked);
        QTRY_COMPARE(line.finished.size(), std::size_t{2});
        QCOMPARE(line.finished[1].key(), QStringLiteral("ok"));
        QVERIFY(line.finished[1].latencyMs);

        // A begin without endOpen ends the open exchange all the same, once.
        line.tracker.begin(kRead, modbus::ReplyKind::Measurement);
        line.tracker.begin(kRead, modbus::ReplyKind::Measurement);
        QCOMPARE(line.finished.size(), std::size_t{3});
        QCOMPARE(line.finished[2].key(), QStringLiteral("no-reply"));
    }

    // Each exchange ends at its own deadline, whatever the exchanges before it set: not at the
    // earlier deadline of one answered before it, nor at the later one of a longer timeout.
    void eachExchangeEndsAtItsOwnDeadline_data() {
        QTest::addColumn<int>("firstTimeoutMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("the same timeout, the first answered") << 400 << 400;
        QTest::newRow("a shorter timeout after a longer one") << 5000 << 300;
    }
    void eachExchangeEndsAtItsOwnDeadline() {
        QFETCH(int, firstTimeoutMs);
        QFETCH(int, timeoutMs);
        PtyPeer peer;
        Line line(peer);
        line.tracker.setTimeoutMs(firstTimeoutMs);
        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        peer.read(kRead.size());
        peer.write(kWorked);
        QTRY_COMPARE(line.finished.size(), std::size_t{1});
        QTest::qWait(100);

        line.tracker.setTimeoutMs(timeoutMs);
        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        QTRY_COMPARE_WITH_TIMEOUT(line.finished.size(), std::size_t{2}, firstTimeoutMs + 1000);
        const qint64 elapsedMs = line.sentAt.elapsed();
        QCOMPARE(line.finished[1].key(), QStringLiteral("no-reply"));
        QVERIFY2(elapsedMs >= timeoutMs && elapsedMs < timeoutMs + 150,
                 qPrintable(QString::number(elapsedMs)));
    }

    void lineEventsAreEntriesOfTheirOwn() {
        PtyPeer peer;
        Line line(peer);
        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        line.tracker.lineEvent(exchange::EntryKind::HangUp, QStringLiteral("线路已断开"));
        QCOMPARE(line.finished.size(), std::size_t{2});
        QCOMPARE(line.finished[0].key(), QStringLiteral("no-reply"));
        QCOMPARE(line.finished[1].kind, exchange::EntryKind::HangUp);
        QCOMPARE(line.finished[1].key(), QStringLiteral("hang-up"));
        QCOMPARE(line.finished[1].detail(), QStringLiteral("线路已断开"));
        QVERIFY(line.finished[1].request.empty());
        QVERIFY(!line.tracker.exchangeOpen());

        line.tracker.lineEvent(exchange::EntryKind::Reconnected, QStringLiteral("again"));
        QCOMPARE(line.finished.size(), std::size_t{3});
        QCOMPARE(line.finished[2].key(), QStringLiteral("reconnected"));
        QTest::qWait(2 * kTimeoutMs);
        QCOMPARE(line.finished.size(), std::size_t{3});
    }

    // A burst of any size costs an exchange no more than the bytes it keeps; the detail says
    // how many more came, in one event or in the buffer at the deadline.
    void aBurstKeepsABoundedReply_data() {
        QTest::addColumn<bool>("atTheDeadline");
        QTest::newRow("in one receive event") << false;
        QTest::newRow("buffered until the next request") << true;
    }

    void aBurstKeepsABoundedReply() {
        QFETCH(bool, atTheDeadline);
        PtyPeer peer;
        Line line(peer);
        line.tracker.setTimeoutMs(60000);
        Bytes burst = kWorked;
        burst.resize(3000, 0x00);
        line.send(kRead, modbus::ReplyKind::Measurement, 13);
        if (atTheDeadline) {
            line.port.setRThreshold(0);
            peer.write(burst);
            QTRY_COMPARE(line.port.InBufferCount(), 3000);
            line.send(kRead, modbus::ReplyKind::Measurement, 13);
        } else {
            line.tracker.received(burst);
        }
        QCOMPARE(line.finished.size(), std::size_t{1});
        const Exchange& e = line.finished[0];
        QCOMPARE(e.key(), QStringLiteral("ok"));
        QCOMPARE(e.reply, Bytes(burst.begin(), burst.begin() + exchange::kKeptReplyBytes));
        QCOMPARE(e.unkeptBytes, std::size_t{3000} - exchange::kKeptReplyBytes);
        QVERIFY2(e.detail().startsWith("正常：4 个寄存器，另有 1011 个多余字节 00 00"),
                 qPrintable(e.detail()));
        QVERIFY2(e.detail().endsWith("，另有 1976 个字节未保留"), qPrintable(e.detail()));
    }

    // Bytes with no exchange open are judged against no request and end nothing.
    void bytesWithoutAnExchange() {
        PtyPeer peer;
        Line line(peer);
        line.port.setRThreshold(2);
        peer.write(Hex("0103"));
        QTRY_COMPARE(line.judged.size(), std::size_t{1});
        QCOMPARE(line.judged[0], modbus::Verdict::OtherFunction);
        QVERIFY(line.finished.empty());
    }

    // Polling the simulated sensor with its faults: the statistics and the record agree with
    // every finished exchange.
    void simulatedSensor_data() {
        QTest::addColumn<pmsim::Faults>("faults");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("only");  // the verdict of every exchange, or empty

        // Deadlines far above the line's time, so that only a missing reply meets one.
        QTest::newRow("clean line") << pmsim::Faults{} << 13 << 2000 << "ok";
        pmsim::Faults split;
        split.splitPieces = 3;
        split.splitGap = std::chrono::milliseconds(20);
        QTest::newRow("replies in three pieces, handed over byte by byte")
            << split << 1 << 2000 << "ok";
        pmsim::Faults drop;
        drop.dropShare = 1;
        QTest::newRow("every reply dropped") << drop << 13 << kTimeoutMs << "no-reply";
        pmsim::Faults exception;
        exception.exception = 2;
        QTest::newRow("exception 02 below the threshold") << exception << 13 << 2000 << "exception";
        pmsim::Faults corrupt;
        corrupt.corruptShare = 1;
        QTest::newRow("every reply corrupted") << corrupt << 13 << 2000 << "";
    }

    void simulatedSensor() {
        QFETCH(pmsim::Faults, faults);
        QFETCH(int, threshold);
        QFETCH(int, timeoutMs);
        QFETCH(QString, only);
        constexpr int kRequests = 6;

        pmsim::LineConfig config;
        config.faults = faults;
        pmsim::LineServer server(pmsim::SensorConfig{}, config);
        QVERIFY(server.openPseudoTerminal());
        server.start();
        QTemporaryDir dir;
        const QString path = dir.filePath("record.csv");
        {
            Line line(QString::fromStdString(server.devicePath()));
            exchange::Statistics statistics;
            record::Recorder recorder;
            QVERIFY(recorder.start(path));
            connect(&line.tracker, &ExchangeTracker::finished, &recorder, &record::Recorder::add);
            connect(&line.tracker, &ExchangeTracker::finished,
                    [&](const Exchange& e) { statistics.add(e); });
            line.tracker.setTimeoutMs(timeoutMs);
            QStringList keys;
            for (int i = 0; i < kRequests; ++i) {
                line.send(kRead, modbus::ReplyKind::Measurement, threshold);
                if (only == "exception") {
                    // Once the five bytes are in, the next request's sender ends the exchange.
                    QTRY_VERIFY(line.port.InBufferCount() >= 5);
                    line.tracker.endOpen();
                }
                QTRY_COMPARE_WITH_TIMEOUT(line.finished.size(), std::size_t(i + 1), 2 * timeoutMs);
                keys << line.finished.back().key();
            }
            QCOMPARE(statistics.requests(), kRequests);
            QTRY_COMPARE(recorder.rowsWritten(), kRequests);
            std::int64_t counted = 0;
            for (int v = 0; v < exchange::kVerdicts; ++v) {
                const auto verdict = static_cast<modbus::Verdict>(v);
                const auto seen = std::count_if(
                    line.finished.begin(), line.finished.end(),
                    [&](const Exchange& e) { return e.judgement.verdict == verdict; });
                QCOMPARE(statistics.count(verdict), seen);
                counted += statistics.count(verdict);
            }
            QCOMPARE(counted, kRequests);
            if (!only.isEmpty())
                QVERIFY2(keys.count(only) == kRequests, qPrintable(keys.join(' ')));
            if (!only.isEmpty())
                QCOMPARE(statistics.count(*modbus::VerdictFromKey(only.toStdString())), kRequests);
            else
                QCOMPARE(statistics.good(), 0);
            const auto timed = std::count_if(line.finished.begin(), line.finished.end(),
                                             [](const Exchange& e) { return e.latencyMs; });
            QCOMPARE(statistics.latencies(), timed);
            if (only == "ok") {
                QCOMPARE(timed, kRequests);
                QVERIFY(*statistics.latencyMinMs() <= *statistics.latencyPercentileMs(50));
                QVERIFY(*statistics.latencyPercentileMs(95) <= *statistics.latencyMaxMs());
                QCOMPARE(statistics.successRate(), 1.0);
            }
        }
        server.stop();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), kRequests + 2);  // the header, the rows, nothing after the last
        QVERIFY(lines.last().isEmpty());
        for (int i = 1; i <= kRequests; ++i) {
            const QList<QByteArray> fields = lines[i].split(',');
            QVERIFY(fields.size() >= 14);
            QCOMPARE(fields[5], QByteArray("01 03 00 00 00 04 44 09 00"));
            if (!only.isEmpty())
                QCOMPARE(QString::fromUtf8(fields[7]), only);
        }
    }

    // A request that a closed port refused is judged at its deadline like any other.
    void requestOnAClosedPort() {
        SerialPort port;
        ExchangeTracker tracker(port);
        QCOMPARE(tracker.timeoutMs(), 1000);
        tracker.setTimeoutMs(kTimeoutMs);
        std::vector<Exchange> finished;
        connect(&tracker, &ExchangeTracker::finished,
                [&](const Exchange& e) { finished.push_back(e); });
        QVERIFY(!port.Output(kRead));
        tracker.begin(kRead, modbus::ReplyKind::Measurement);
        QTRY_COMPARE(finished.size(), std::size_t{1});
        QCOMPARE(finished[0].key(), QStringLiteral("no-reply"));
        QCOMPARE(finished[0].baud, 9600);
        QVERIFY(finished[0].endedAtDeadline);
    }
};

QTEST_GUILESS_MAIN(ExchangeTrackerTest)
#include "exchange_tracker_test.moc"

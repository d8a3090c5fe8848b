// The serial control over a real pseudo-terminal: options while closed, the receive
// threshold, queued events, polling while the line goes unwatched until a reply is due, and
// a line that hangs up; the line's settings and its exclusive open.
#include <termios.h>

#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "serial/serial_port.h"
#include "support/cpu_time.h"
#include "support/pty_peer.h"

using serial::SerialPort;
using testing_support::PtyPeer;

namespace {

struct OpenPort {
    explicit OpenPort(PtyPeer& peer) {
        qputenv("PMTEST_PORTS", peer.devicePath().toLocal8Bit());
        // An event whose code differs from what CommEvent reports inside it shows as -1.
        QObject::connect(&port, &SerialPort::OnComm, [this](int event) {
            events.push_back(event == port.CommEvent() ? event : -1);
        });
        port.setCommPort(1);
        port.setSettings("9600,N,8,1");
        if (!port.setPortOpen(true))
            qFatal("cannot open %s", qPrintable(port.errorString()));
    }
    SerialPort port;
    std::vector<int> events;
};

// Writes bytes to the line from a thread of its own, each at its time, whatever the test's
// event loop is doing meanwhile.
class ReplyWriter {
  public:
    explicit ReplyWriter(PtyPeer& peer) : peer_(peer), thread_([this] { run(); }) {}
    ~ReplyWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void at(std::chrono::milliseconds after, std::vector<std::uint8_t> bytes) {
        {
            std::lock_guard lock(mutex_);
            due_.push_back({std::chrono::steady_clock::now() + after, std::move(bytes)});
        }
        wake_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (due_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto when = due_.front().first;
            if (wake_.wait_until(lock, when) != std::cv_status::timeout &&
                std::chrono::steady_clock::now() < when)
                continue;
            std::vector<std::uint8_t> bytes = std::move(due_.front().second);
            due_.pop_front();
            peer_.write(bytes);
        }
    }

    PtyPeer& peer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<std::uint8_t>>> due_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

class SerialPortTest : public QObject {
    Q_OBJECT

  private slots:
    void everyOptionIsAcceptedWhileClosed() {
        SerialPort port;
        QVERIFY(port.setCommPort(25));
        QVERIFY(port.setSettings("19200,N,8,1"));
        port.setInputMode(1);
        port.setInputLen(0);
        port.setInBufferCount(0);
        port.setOutBufferCount(0);
        port.setRThreshold(6);
        port.setSThreshold(0);
        QCOMPARE(port.CommPort(), 25);
        QCOMPARE(port.RThreshold(), 6);
        QVERIFY(!port.PortOpen());
        QVERIFY(!port.setCommPort(0));
        QVERIFY(!port.setCommPort(26));
        QCOMPARE(port.CommPort(), 25);
        QVERIFY(!port.setSettings("fast"));
        const std::uint8_t b = 1;
        QVERIFY(!port.Output(std::span(&b, 1)));
    }

    void portNumberIsRefusedWhileOpen() {
        PtyPeer peer;
        OpenPort p(peer);
        QVERIFY(!p.port.setCommPort(2));
        QCOMPARE(p.port.CommPort(), 1);
    }

    void receiveEventWaitsForTheThresholdAndNeverNests() {
        PtyPeer peer;
        OpenPort p(peer);
        p.port.setRThreshold(5);
        peer.write({1, 2, 3});
        peer.drain(std::chrono::milliseconds(50));
        QVERIFY(p.events.empty());
        peer.write({4, 5, 6});
        QTRY_COMPARE(p.events.size(), 1u);
        QCOMPARE(p.events[0], int(serial::comEvReceive));
        const std::vector<std::uint8_t> got = p.port.Input();
        QCOMPARE(got, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

        // Bytes already waiting when the threshold is armed: the event comes after the call.
        peer.write({7, 8});
        QTRY_COMPARE(p.port.InBufferCount(), 2);
        p.port.setRThreshold(2);
        QCOMPARE(p.events.size(), 1u);
        QTRY_COMPARE(p.events.size(), 2u);
    }

    // While the rest of a frame is due the line goes unwatched; however the frame is split,
    // and however late its pieces are, the event comes once, when the last byte is in.
    void frameInPiecesRaisesOneEventAtTheThreshold_data() {
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<int>("pauseMs");  // before each further piece
        QTest::newRow("at once") << QList<int>{13} << 0;
        QTest::newRow("first byte, then the rest") << QList<int>{1, 12} << 0;
        QTest::newRow("three pieces") << QList<int>{5, 5, 3} << 0;
        QTest::newRow("the rest later than due") << QList<int>{1, 12} << 60;
        QTest::newRow("byte by byte, late")
            << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 5;
        QTest::newRow("more than the threshold") << QList<int>{4, 11} << 30;
    }
    void frameInPiecesRaisesOneEventAtTheThreshold() {
        QFETCH(QList<int>, pieces);
        QFETCH(int, pauseMs);
        PtyPeer peer;
        OpenPort p(peer);
        p.port.setRThreshold(13);
        std::vector<std::uint8_t> sent;
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                peer.drain(std::chrono::milliseconds(pauseMs));
            std::vector<std::uint8_t> piece;
            for (int b = 0; b < pieces[i]; ++b)
                piece.push_back(static_cast<std::uint8_t>(sent.size() + piece.size() + 1));
            sent.insert(sent.end(), piece.begin(), piece.end());
            peer.write(piece);
            if (sent.size() < 13u) {
                // Counted wherever the bytes wait, the driver or the port's buffer.
                QTRY_COMPARE(p.port.InBufferCount(), int(sent.size()));
                QVERIFY(p.events.empty());
            }
        }
        QTRY_COMPARE(p.events.size(), 1u);
        QCOMPARE(p.events[0], int(serial::comEvReceive));
        QTRY_COMPARE(p.port.InBufferCount(), int(sent.size()));
        QCOMPARE(p.port.Input(), sent);
        peer.drain(std::chrono::milliseconds(30));
        QCOMPARE(p.events.size(), 1u);
    }

    // A sender that polls at a steady pace, emptying the buffer before each request, gets
    // every reply announced once with its own bytes, while its replies come at the learnt
    // time, sooner, later or not at all: however long the line goes unwatched after a
    // request, it is watched again before the next. Also when the loop is held up past the
    // next request: what came meanwhile is announced before that request goes out.
    void pollingGetsEveryReplyHoweverItsTimeChanges() {
        PtyPeer peer;
        OpenPort p(peer);
        // Replies end well before the next request, so that a busy machine cannot make them
        // late for it: what is lost can only be lost by the serial control.
        static constexpr int kPace = 100;
        static constexpr int kLength = 13;
        struct Step {
            int replyAfter;  // ms from the request; -1: no reply
            int holdMs = 0;  // the loop is busy this long right after the request
        };
        std::vector<Step> steps(10, Step{10});  // learnt
        for (const Step& s : {Step{2}, Step{2}, Step{10}, Step{60}, Step{60}, Step{10}, Step{-1},
                              Step{10}, Step{10}, Step{10}, Step{10, 105}, Step{10}, Step{40},
                              Step{40}, Step{2}, Step{-1}, Step{-1}, Step{40}, Step{40}})
            steps.push_back(s);
        for (int i = 0; i < 8; ++i)
            steps.push_back(Step{40, i == 5 ? 105 : 0});

        ReplyWriter writer(peer);
        std::vector<int> got;  // the number each announced reply carries
        QObject::connect(&p.port, &SerialPort::OnComm, [&](int event) {
            if (event != serial::comEvReceive)
                return;
            const std::vector<std::uint8_t> reply = p.port.Input();
            const bool whole = reply.size() == std::size_t(kLength) &&
                               std::all_of(reply.begin(), reply.end(),
                                           [&](std::uint8_t b) { return b == reply[0]; });
            got.push_back(whole ? reply[0] : -1);
        });
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        std::size_t sent = 0;
        QObject::connect(&pace, &QTimer::timeout, [&] {
            if (sent == steps.size()) {
                pace.stop();
                return;
            }
            const Step& step = steps[sent];
            const auto number = static_cast<std::uint8_t>(0x40 + ++sent);
            p.port.setInBufferCount(0);
            p.port.setRThreshold(kLength);
            p.port.Output(std::vector<std::uint8_t>{number});
            if (step.replyAfter >= 0)
                writer.at(std::chrono::milliseconds(step.replyAfter),
                          std::vector<std::uint8_t>(kLength, number));
            if (step.holdMs > 0)
                QTimer::singleShot(0, [ms = step.holdMs] { QThread::msleep(ms); });
        });
        // A loop of its own: QTRY's waits sleep between passes, which would delay every timer.
        QEventLoop loop;
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            if (!pace.isActive())
                QTimer::singleShot(100, &loop, &QEventLoop::quit);
        });
        pace.start(kPace);
        loop.exec();
        std::vector<int> answered;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].replyAfter >= 0)
                answered.push_back(0x40 + int(i) + 1);
        }
        QCOMPARE(got, answered);
    }

    void emptiedBufferOrThresholdZeroRaisesNothing() {
        PtyPeer peer;
        OpenPort p(peer);
        peer.write({1, 2, 3});
        QTRY_COMPARE(p.port.InBufferCount(), 3);
        p.port.setRThreshold(1);     // queues a check ...
        p.port.setInBufferCount(0);  // ... that finds the buffer emptied
        QCOMPARE(p.port.InBufferCount(), 0);
        peer.drain(std::chrono::milliseconds(50));
        p.port.setRThreshold(0);
        peer.write({9});
        peer.drain(std::chrono::milliseconds(100));
        QCOMPARE(p.port.InBufferCount(), 1);
        QVERIFY(p.events.empty());
    }

    void inputLenLimitsOneRead() {
        PtyPeer peer;
        OpenPort p(peer);
        p.port.setRThreshold(4);
        peer.write({1, 2, 3, 4});
        QTRY_COMPARE(p.events.size(), 1u);
        p.port.setInputLen(3);
        QCOMPARE(p.port.Input().size(), 3u);
        p.port.setInputLen(0);
        QCOMPARE(p.port.Input(), std::vector<std::uint8_t>{4});
    }

    // A reply shorter than the threshold (an exception reply) waits in the driver below the
    // read minimum; a read takes it all the same, within InputLen.
    void inputTakesBytesWaitingBelowTheThreshold() {
        PtyPeer peer;
        OpenPort p(peer);
        p.port.setRThreshold(13);
        peer.write({1, 0x83, 2, 0xC0, 0xF1});
        QTRY_COMPARE(p.port.InBufferCount(), 5);
        p.port.setInputLen(2);
        QCOMPARE(p.port.Input(), (std::vector<std::uint8_t>{1, 0x83}));
        p.port.setInputLen(0);
        QCOMPARE(p.port.Input(), (std::vector<std::uint8_t>{2, 0xC0, 0xF1}));
        QCOMPARE(p.port.InBufferCount(), 0);
        QVERIFY(p.events.empty());
    }

    // The settings text reaches the line in raw mode, at open and while open; closing gives
    // the line its earlier settings back and lets the next program have it.
    void settingsReachTheLineAndClosingGivesItBack() {
        PtyPeer peer;
        const termios before = peer.lineSettings();
        qputenv("PMTEST_PORTS", peer.devicePath().toLocal8Bit());
        SerialPort port;
        QVERIFY(port.setSettings("19200,E,7,2"));
        QVERIFY2(port.setPortOpen(true), qPrintable(port.errorString()));
        termios t = peer.lineSettings();
        QCOMPARE(cfgetospeed(&t), speed_t(B19200));
        QCOMPARE(cfgetispeed(&t), speed_t(B19200));
        // A pseudo-terminal keeps 8 bits without parity whatever it is asked.
        QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
        QCOMPARE(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD));
        QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(t.c_iflag & (IXON | IXOFF | ICRNL), tcflag_t(0));
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(int(t.c_cc[VMIN]), 0);

        QVERIFY(port.setSettings("2400,O,8,1"));
        t = peer.lineSettings();
        QCOMPARE(cfgetospeed(&t), speed_t(B2400));
        QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(0));

        SerialPort other;
        QVERIFY(!other.setPortOpen(true));
        QCOMPARE(other.failure().kind, serial::FailureKind::Held);

        port.setPortOpen(false);
        t = peer.lineSettings();
        QCOMPARE(cfgetospeed(&t), cfgetospeed(&before));
        QCOMPARE(t.c_cflag, before.c_cflag);
        QCOMPARE(t.c_lflag, before.c_lflag);
        QCOMPARE(t.c_iflag, before.c_iflag);
        QVERIFY2(other.setPortOpen(true), qPrintable(other.errorString()));
    }

    void hangUpClosesThePortWithOneEventAndLeavesTheProcessIdle() {
        PtyPeer peer;
        OpenPort p(peer);
        p.port.setRThreshold(1);
        QVERIFY(!p.port.lowLatency());  // refused by a pseudo-terminal, and not a fault
        peer.hangUp();
        QTRY_VERIFY(!p.port.PortOpen());
        QCOMPARE(p.events, std::vector<int>{serial::comEvCD});

        const double share = testing_support::CpuShareDuring([] { QTest::qWait(1000); });
        QCOMPARE(p.events.size(), 1u);
        QVERIFY2(share < 0.25, qPrintable(QString("CPU share after hang-up %1").arg(share)));

        const std::uint8_t b = 1;
        QVERIFY(!p.port.Output(std::span(&b, 1)));
    }
};

QTEST_MAIN(SerialPortTest)
#include "serial_port_test.moc"

// "循环" and "停止": polling the simulated sensor, the period's checks, and the counters.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "form/poll_timer.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_fixture.h"

using testing_support::SimWindowFixture;
using testing_support::WindowFixture;
using namespace std::chrono_literals;

namespace {

// Drives the window by clicking its buttons and filling its boxes, then checks the poll timer, the
// two counter labels and the frames on the line. A start with cmdOneM sets both counters to 1
// before anything is sent, so a label of 4 stands for three requests; cmdStopOnce halts the ticks.
// SimWindowFixture has a simulated sensor that answers by itself, while WindowFixture leaves the
// test to read requests from com1 and write replies. Many checks wait on real time, so the periods
// and waiting times within a test must be changed together.
const char kPeriodMessage[] = "你输入的定时时长格式有误，应该为数字，值范围为50-60000!";

}  // namespace

class PollingTest : public QObject {
    Q_OBJECT

  private slots:
    void countsStayEqualReplyAfterReply() {
        SimWindowFixture f(testing_support::StandardSensor());
        f.click("cmdOneM");
        QCOMPARE(f.text("lblCounter"), QString("1"));
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.window->Timer2().interval(), 1000ms);
        for (int tick = 2; tick <= 4; ++tick) {
            // The limit of 2000 ms is twice the period, so a late tick still passes; the reply
            // count then gets 500 ms, which ends before the next tick is due.
            QTRY_COMPARE_WITH_TIMEOUT(f.text("lblCounter"), QString::number(tick), 2000);
            QTRY_COMPARE_WITH_TIMEOUT(f.text("lblErrCounter"), QString::number(tick), 500);
        }
        QCOMPARE(f.text("txtValue_0"), testing_support::kStandardTexts[0]);
        QCOMPARE(f.text("txtValue_3"), testing_support::kStandardTexts[3]);
        f.click("cmdStopOnce");
        QVERIFY(!f.window->Timer2().ticking());
        QTest::qWait(1200);
        QCOMPARE(f.text("lblCounter"), QString("4"));
        QCOMPARE(f.server.stats().requests, 3u);
    }

    void acceptedPeriodsAndTheirRounding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::newRow("50") << "50" << 50;
        QTest::newRow("50.5 rounds to even") << "50.5" << 50;
        QTest::newRow("51.5 rounds to even") << "51.5" << 52;
        QTest::newRow("60000") << "60000" << 60000;
        // The limits are not applied to the rounded value: 60000.7 is accepted and becomes 60001,
        // though a typed 60001 is refused, and 49.9 is refused though it would round to 50.
        QTest::newRow("60000.7 rounds up past the range") << "60000.7" << 60001;
    }

    void acceptedPeriodsAndTheirRounding() {
        QFETCH(QString, text);
        QFETCH(int, ms);
        WindowFixture f;
        f.setText("txtTimerSet", text);
        f.click("cmdOneM");
        QCOMPARE(f.window->Timer2().interval(), std::chrono::milliseconds(ms));
        QVERIFY(f.window->Timer2().ticking());
        QVERIFY(f.messages.shown.empty());
    }

    void refusedPeriods_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"49", "49.9", "60001", "", "abc", "1e9"})
            QTest::newRow(*text ? text : "empty") << text;
    }

    void refusedPeriods() {
        QFETCH(QString, text);
        WindowFixture f;
        // With a period of about a minute no tick can change the counters while the test looks at
        // them.
        f.setText("txtTimerSet", "60000.7");  // a period running before the refused one
        f.click("cmdOneM");
        // Moves the request count away from 1, so that reading 1 afterwards shows that the refused
        // start reset it.
        f.window->model().setRequestCount(7);
        f.setText("txtTimerSet", text);
        f.click("cmdOneM");
        QCOMPARE(f.messages.texts(), QStringList{QString::fromUtf8(kPeriodMessage)});
        QCOMPARE(f.text("lblCounter"), QString("1"));  // restarted all the same
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.window->Timer2().interval(), 60001ms);  // the old period runs on
        QVERIFY(f.window->Timer2().ticking());
    }

    void aRefusedStartLeavesAStoppedTimerStopped() {
        WindowFixture f;
        // The counterpart of refusedPeriods: there a running timer keeps running, here a stopped
        // one must not be started by a text of 10, which is below the range.
        f.click("cmdStopOnce");
        f.setText("txtTimerSet", "10");
        f.click("cmdOneM");
        QVERIFY(!f.window->Timer2().ticking());
        QVERIFY(!f.window->Timer2().enabled());
    }

    void emptiedRegisterCountBecomesOne() {
        WindowFixture f;
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        f.setText("txtDataLength", "");
        QTRY_COMPARE(f.text("txtDataLength"), QString("1"));
        const QByteArray frame = f.com1.read(9);
        QCOMPARE(testing_support::Hex(frame.left(6)), QByteArray("01 03 00 00 00 01"));
        // One register makes a reply of 7 bytes: address, function, byte count, 2 data bytes and 2
        // for the CRC.
        QCOMPARE(f.port().RThreshold(), 7);
        QVERIFY(f.messages.shown.empty());
    }

    // These two follow the counts tick by tick: the period is long beside QTRY's 50 ms steps.
    void requestCountWrapsPast65535() {
        WindowFixture f;
        f.setText("txtTimerSet", "300");
        f.click("cmdOneM");
        f.window->model().setRequestCount(65536);
        QTRY_COMPARE(f.text("lblCounter"), QString("1"));
        f.click("cmdStopOnce");
        // The event count (1) is not above the request count (1): that tick sent its frame.
        QCOMPARE(f.com1.read(9).size(), 9);
    }

    // A reply to a request sent before polling started belongs to no request of the new
    // count: the counts stay 1 and 1 until the first tick's reply.
    void aReplyFromBeforeTheStartIsNotCounted() {
        WindowFixture f;
        f.click("comDoOnce");
        f.com1.read(9);
        f.setText("txtTimerSet", "60000");
        f.click("cmdOneM");  // both counts at 1; the first tick a minute away
        f.com1.write(
            {0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8, 0x01, 0x0E, 0x02, 0x58, 0xDF, 0xA5});
        // Waiting for the value first makes sure the reply has been handled; the counters would
        // also read 1 if it had not arrived yet.
        QTRY_COMPARE(f.text("txtValue_1"), QString("20"));  // shown, as every good reply is
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.text("lblCounter"), QString("1"));
        f.click("cmdStopOnce");
    }

    // Each tick that counts a request writes it, whatever the other count says.
    void everyTickCountedIsWrittenWhileEventsRunAhead() {
        WindowFixture f;
        f.setText("txtTimerSet", "300");
        f.click("cmdOneM");                    // both counts at 1
        f.window->model().setReceiveCount(4);  // as if three more events had come
        QTRY_COMPARE(f.text("lblCounter"), QString("3"));
        f.click("cmdStopOnce");
        QCOMPARE(f.com1.read(18).size(), 18);  // ticks 2 and 3 both sent
        QVERIFY(f.com1.drain().isEmpty());
    }

    void closedPortAtTheFirstTickIsReportedOnce() {
        WindowFixture f;
        f.click("Command1");
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        // Room for about eight ticks of 50 ms, yet only one message may appear: the first failure
        // clears PortReady, and later ticks pass without a message.
        QTest::qWait(400);
        QCOMPARE(f.messages.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
        QVERIFY(!f.state().PortReady);
        QVERIFY(f.window->Timer2().ticking());
        const QString count = f.text("lblCounter");
        QTest::qWait(200);
        QCOMPARE(f.text("lblCounter"), count);  // ticks send nothing and count nothing
    }

    void aReplyStillIncompleteAtTheNextTickIsDiscarded() {
        const std::vector<std::uint8_t> reply = {0x01, 0x03, 0x08, 0x00, 0x7B, 0x00, 0xC8,
                                                 0x01, 0x0E, 0x02, 0x58, 0xDF, 0xA5};
        WindowFixture f;
        f.setText("txtTimerSet", "100");
        f.click("cmdOneM");
        QCOMPARE(f.com1.read(9).size(), 9);
        // Seven of the 13 bytes arrive, too few for a reply with four registers. The rest follows
        // only after the next request, so the two pieces must not be joined into one.
        f.com1.write({reply.begin(), reply.begin() + 7});
        QCOMPARE(f.com1.read(9).size(), 9);  // the next tick's request: the buffer is emptied
        f.com1.write({reply.begin() + 7, reply.end()});
        f.com1.drain(30ms);
        QCOMPARE(f.text("lblErrCounter"), QString("1"));
        QCOMPARE(f.text("txtValue_0"), QString("0"));
        QCOMPARE(f.com1.read(9).size(), 9);  // and the leftover piece goes with the next tick
        // Six bytes left over in front of these 13 would shift the whole reply; 12.3 (0x007B = 123
        // tenths) shows that it was read from its first byte.
        f.com1.write(reply);
        QTRY_COMPARE(f.text("txtValue_0"), QString("12.3"));
        f.click("cmdStopOnce");
    }

    void ticksDueWhileAMessageBoxIsOpenAreDropped() {
        qputenv("PMTEST_PORTS", WindowFixture::kMissingDevice);
        app::MainWindow window;  // real modal message boxes
        window.findChild<QLineEdit*>("txtStationID")->setText("x");
        // The period is a third of the 150 ms a box stays open, so about three ticks fall due
        // behind each box.
        window.findChild<QLineEdit*>("txtTimerSet")->setText("50");
        int boxes = 0;
        int mostOpenAtOnce = 0;
        QString title;
        QString text;
        QTimer watcher;
        watcher.setInterval(10);
        // A modal box runs its own event loop, in which this timer goes on firing; that lets the
        // test see and close a box while the code that opened it is still waiting.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const QList<QMessageBox*> open = window.findChildren<QMessageBox*>();
            int visible = 0;
            for (QMessageBox* box : open) {
                if (!box->isVisible())
                    continue;
                ++visible;
                if (box->property("seen").toBool())
                    continue;
                // The watcher looks every 10 ms, so the mark keeps a box open for 150 ms from
                // being counted some fifteen times and from getting several closing timers.
                box->setProperty("seen", true);
                ++boxes;
                title = box->windowTitle();
                text = box->text();
                QTimer::singleShot(150, box, &QMessageBox::accept);
            }
            mostOpenAtOnce = std::max(mostOpenAtOnce, visible);
        });
        watcher.start();
        window.findChild<QPushButton*>("cmdOneM")->click();
        // One round takes about 200 ms, 50 for the tick and 150 for the box, so some four boxes
        // fit; asking for only two leaves room for a slow machine.
        QTest::qWait(900);
        window.findChild<QPushButton*>("cmdStopOnce")->click();
        QTest::qWait(300);
        QCOMPARE(mostOpenAtOnce, 1);
        QVERIFY(boxes >= 2);
        QCOMPARE(text, QString("你输入的设备地址格式有误!"));
        QCOMPARE(title, window.windowTitle());
    }
};

QTEST_MAIN(PollingTest)
#include "polling_test.moc"

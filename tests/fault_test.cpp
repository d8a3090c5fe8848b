// Faults on the line while the window polls the simulated sensor: for each, no crash, a
// responsive window, an idle process afterwards, counters that match what the line carried,
// and no value the line did not carry.
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "support/cpu_time.h"
#include "support/event_loop_probe.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"

using namespace std::chrono_literals;
using testing_support::CpuShareDuring;
using testing_support::EventLoopProbe;
using testing_support::SimWindowFixture;
using testing_support::StandardSensor;

Q_DECLARE_METATYPE(pmsim::LineConfig)

namespace {

const QStringList& kTrueTexts = testing_support::kStandardTexts;

pmsim::LineConfig Instant() {
    pmsim::LineConfig l;
    l.instant = true;
    return l;
}

// How the event count relates to what the simulator sent.
enum class Counts {
    EveryReplyCounted,
    // No reply completes between two ticks; only the one on its way when polling stops
    // can still be taken.
    AtMostTheLastReply,
};

struct Run {
    SimWindowFixture& f;
    void poll(int periodMs, std::chrono::milliseconds length) {
        f.setText("txtTimerSet", QString::number(periodMs));
        f.click("cmdOneM");
        QTest::qWait(static_cast<int>(length.count()));
        f.click("cmdStopOnce");
        QTest::qWait(300);  // a reply on its way is still taken
    }
    int requests() const { return f.text("lblCounter").toInt() - 1; }  // polling starts at 1
    int events() const { return f.text("lblErrCounter").toInt() - 1; }
    QStringList values() const {
        return {f.text("txtValue_0"), f.text("txtValue_1"), f.text("txtValue_2"),
                f.text("txtValue_3")};
    }
};

void ExpectResponsive(const EventLoopProbe& probe) {
    qInfo("event loop late by at most %lld ms (%lld ms by the wall clock)", probe.worstLateMs,
          probe.worstWallLateMs);
    QVERIFY2(probe.worstLateMs <= 50, qPrintable(QString("late by %1 ms").arg(probe.worstLateMs)));
}

// A loop left spinning by a fault costs a whole core; an idle window a percent or two, more on
// a machine busy with other tests. The bench holds the idle figure to its goal.
constexpr double kSpinningShare = 0.1;

void ExpectIdle() {
    const double share = CpuShareDuring([] { QTest::qWait(5000); });
    QVERIFY2(share < kSpinningShare, qPrintable(QString("CPU share when idle: %1").arg(share)));
}

}  // namespace

class FaultTest : public QObject {
    Q_OBJECT

  private slots:
    void lineFaults_data() {
        QTest::addColumn<pmsim::LineConfig>("line");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("counts");
        QTest::addColumn<bool>("truthOnly");

        pmsim::LineConfig split = Instant();
        split.faults.splitPieces = 3;
        split.faults.splitGap = 10ms;
        QTest::newRow("split with gaps") << split << 100 << int(Counts::EveryReplyCounted) << true;

        pmsim::LineConfig exception = Instant();
        exception.faults.exception = 0x04;
        QTest::newRow("exception replies")
            << exception << 50 << int(Counts::AtMostTheLastReply) << true;

        pmsim::LineConfig drop = Instant();
        drop.faults.dropShare = 0.5;
        QTest::newRow("dropped replies") << drop << 50 << int(Counts::EveryReplyCounted) << true;

        pmsim::LineConfig late = Instant();
        late.faults.delay = 80ms;
        QTest::newRow("replies later than the period")
            << late << 50 << int(Counts::EveryReplyCounted) << true;

        pmsim::LineConfig slow;
        slow.baud = 2400;
        QTest::newRow("2400 baud at 50 ms")
            << slow << 50 << int(Counts::AtMostTheLastReply) << true;

        pmsim::LineConfig corrupt = Instant();
        corrupt.faults.corruptShare = 0.3;
        QTest::newRow("corrupted replies") << corrupt << 50 << int(Counts::EveryReplyCounted)
                                           << true;  // a broken reply shows no value
    }

    void lineFaults() {
        QFETCH(pmsim::LineConfig, line);
        QFETCH(int, period);
        QFETCH(int, counts);
        QFETCH(bool, truthOnly);
        SimWindowFixture f(StandardSensor(), line);
        Run run{f};
        EventLoopProbe probe;
        run.poll(period, 1500ms);
        ExpectResponsive(probe);

        const pmsim::LineStats seen = f.server.stats();
        QCOMPARE(run.requests(), int(seen.requests));
        QVERIFY(seen.requests > 5);
        if (counts == int(Counts::EveryReplyCounted))
            QCOMPARE(run.events(), int(seen.replies));
        if (counts == int(Counts::AtMostTheLastReply))
            QVERIFY(run.events() <= 1);
        for (int box = 0; box < 4; ++box) {
            const QString shown = run.values()[box];
            if (truthOnly)
                QVERIFY2(shown == "0" || shown == kTrueTexts[box], qPrintable(shown));
        }
        if (counts == int(Counts::EveryReplyCounted) && truthOnly && seen.replies > 0) {
            QCOMPARE(run.values(), kTrueTexts);
        }
        QVERIFY(f.messages.shown.empty());
        ExpectIdle();
    }

    void noiseOf64KiB() {
        SimWindowFixture f(StandardSensor(), Instant());
        Run run{f};
        EventLoopProbe probe;
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTest::qWait(300);
        f.server.sendNoise(64 * 1024);
        QTest::qWait(1500);
        f.click("cmdStopOnce");
        QTest::qWait(300);
        ExpectResponsive(probe);
        // Once the noise has passed, measuring goes on and shows the sensor's values again.
        QCOMPARE(run.values(), kTrueTexts);
        QVERIFY(f.messages.shown.empty());
        ExpectIdle();
    }

    // A flood of noise (about 1 MB/s) while polling: each request counted is one the sensor
    // heard, polling goes on through it, and once the line is quiet the replies come again.
    void floodOfNoiseWhilePolling() {
        SimWindowFixture f(StandardSensor(), Instant());
        Run run{f};
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTest::qWait(200);
        const std::uint64_t heardBefore = f.server.stats().requests;
        QElapsedTimer flood;
        flood.start();
        while (flood.elapsed() < 1500) {
            f.server.sendNoise(10 * 1024);
            QTest::qWait(10);
        }
        const std::uint64_t heardInFlood = f.server.stats().requests - heardBefore;
        const std::uint64_t repliesAfterFlood = f.server.stats().replies;
        // Quiet again: polling goes on at once (the bound is generous, for a loaded machine).
        QTRY_VERIFY_WITH_TIMEOUT(f.server.stats().replies >= repliesAfterFlood + 10, 5000);
        f.click("cmdStopOnce");
        QTest::qWait(300);  // the reply on its way
        qInfo("%llu requests heard during the flood, %llu in all; counters %d/%d",
              static_cast<unsigned long long>(heardInFlood),
              static_cast<unsigned long long>(f.server.stats().requests), run.events(),
              run.requests());
        QVERIFY(heardInFlood > 0);
        QCOMPARE(run.requests(), int(f.server.stats().requests));
        QVERIFY(run.events() <= run.requests());
        QCOMPARE(run.values(), kTrueTexts);
        QVERIFY(f.messages.shown.empty());
    }

    void hangUpWhilePollingThenANewDeviceAtTheSameName() {
        QTemporaryDir dir;
        const std::string link = (dir.path() + "/sensor").toStdString();
        SimWindowFixture f(StandardSensor(), Instant(), link);
        Run run{f};
        EventLoopProbe probe;
        f.setText("txtTimerSet", "50");
        f.click("cmdOneM");
        QTest::qWait(400);
        const int eventsBefore = run.events();
        f.server.hangUp();
        QTest::qWait(600);
        QVERIFY(!f.port().PortOpen());
        QVERIFY(!f.state().PortReady);
        QCOMPARE(f.messages.texts(),
                 QStringList{"打开串口出错，请确定串口是否已被占用\n" +
                             QString::fromStdString(link) + " 线路已挂断（适配器被拔出）"});
        // The hang-up is no reply, and at most one reply was in flight.
        QVERIFY(run.events() >= eventsBefore);
        QVERIFY(run.events() <= eventsBefore + 1);
        ExpectResponsive(probe);
        const double share = CpuShareDuring([] { QTest::qWait(2000); });  // still polling
        QVERIFY2(share < kSpinningShare,
                 qPrintable(QString("CPU share after the hang-up: %1").arg(share)));

        // The next sensor is plugged in and appears at the same name.
        f.server.stop();
        QVERIFY(f.server.openPseudoTerminal(link));
        f.server.start();
        const int requestsBefore = f.text("lblCounter").toInt();
        f.pick("Combo1", 0);
        QVERIFY(f.port().PortOpen());
        QVERIFY(f.state().PortReady);
        f.get<QLineEdit>("txtValue_0")->setText("0");
        QTRY_COMPARE(f.text("txtValue_0"), kTrueTexts[0]);
        QVERIFY(f.text("lblCounter").toInt() > requestsBefore);
        f.click("cmdStopOnce");
        QCOMPARE(f.messages.shown.size(), 1u);
        ExpectIdle();
    }
};

QTEST_MAIN(FaultTest)
#include "fault_test.moc"

// 100 000 request and reply cycles through the window's own handlers against the simulated
// sensor: memory stays flat after warm-up and the two counts stay exact.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>

#include "support/sim_window_fixture.h"

using testing_support::SimWindowFixture;

namespace {

constexpr int kCycles = 100'000;
constexpr int kWarmUp = 5'000;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

  private slots:
    void hundredThousandCycles() {
        pmsim::LineConfig instant;
        instant.instant = true;
        SimWindowFixture f({}, instant);  // values that wander, so the boxes keep changing
        QPushButton* once = f.get<QPushButton>("comDoOnce");
        QLabel* events = f.get<QLabel>("lblErrCounter");
        long warmResident = 0;
        QElapsedTimer clock;
        clock.start();
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            once->click();
            const QString expected = QString::number(cycle);
            QElapsedTimer wait;
            wait.start();
            while (events->text() != expected) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
                if (wait.elapsed() > 5000)
                    QFAIL(qPrintable(QString("no reply to cycle %1").arg(cycle)));
            }
            if (cycle == kWarmUp)
                warmResident = ResidentKiB();
        }
        const long growth = ResidentKiB() - warmResident;
        qInfo("%d cycles in %lld ms; resident memory grew by %ld KiB after warm-up", kCycles,
              clock.elapsed(), growth);
        QCOMPARE(f.text("lblCounter"), QString::number(kCycles));
        QCOMPARE(f.text("lblErrCounter"), QString::number(kCycles));
        QCOMPARE(f.server.stats().requests, std::uint64_t(kCycles));
        QCOMPARE(f.server.stats().replies, std::uint64_t(kCycles));
#ifndef __SANITIZE_ADDRESS__
        QVERIFY2(growth < 1024, qPrintable(QString("grew by %1 KiB").arg(growth)));
#else
        // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing
        // about the program here; the plain build checks it.
        Q_UNUSED(growth);
#endif
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"

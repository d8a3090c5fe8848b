// 100 000 request and reply cycles through the window's own handlers against the simulated
// sensor: memory stays flat after warm-up, beside what the monitor's data keeps by design (the
// trend's points, the table's last exchanges), and the two counts stay exact.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>

#include <malloc.h>

#include "monitor_data/monitor_data.h"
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

// The heap in use: unlike resident memory, it does not keep the blocks that a growing
// container (the trend's points) has freed.
long HeapInUseKiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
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
        app::MonitorData& kept = f.window->monitor().data();
        const auto keptKiB = [&kept] {
            return static_cast<long>((kept.trend().byteCount() + kept.log().byteCount()) / 1024);
        };
        long warmResident = 0;
        long warmHeap = 0;
        long warmKept = 0;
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
            if (cycle == kWarmUp) {
                warmResident = ResidentKiB();
                warmHeap = HeapInUseKiB();
                warmKept = keptKiB();
            }
        }
        const long keptGrowth = keptKiB() - warmKept;
        const long growth = HeapInUseKiB() - warmHeap - keptGrowth;
        qInfo(
            "%d cycles in %lld ms; after warm-up the heap grew by %ld KiB beside the %ld KiB "
            "the monitor's data took (resident memory: %ld KiB)",
            kCycles, clock.elapsed(), growth, keptGrowth, ResidentKiB() - warmResident);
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

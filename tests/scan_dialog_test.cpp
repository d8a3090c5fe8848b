// The "查找传感器" dialog against the simulated sensor on a pseudo-terminal, offscreen.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "app/scan_dialog.h"
#include "form/form_model.h"
#include "line_server.h"
#include "serial/serial_port.h"

namespace {

// One data row: the sensors on the simulated line, the baud rate that line runs at, and the plan
// handed to startScan. The expected texts travel in separate columns.
struct ScanCase {
    std::vector<pmsim::SensorConfig> sensors;
    int baud;
    exchange::ScanPlan plan;
};

pmsim::SensorConfig SensorAt(std::uint8_t address, std::uint16_t pm25Tenths) {
    pmsim::SensorConfig s;
    s.address = address;
    // Values are in tenths: 123 is expected in the list as "PM2.5 12.3", and 200, 270 and 600 as
    // 20, 27 and 60.
    s.fixed = pmsim::Measurements{pm25Tenths, 200, 270, 600};
    return s;
}

}  // namespace

// QFETCH and addColumn pass the struct through Qt's metatype system. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(ScanCase)

class ScanDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void findsAndApplies_data();
    void findsAndApplies();
    void cancelStopsAtOnceAndReleasesThePort();
};

void ScanDialogTest::findsAndApplies_data() {
    QTest::addColumn<ScanCase>("scan");
    QTest::addColumn<QStringList>("finds");
    QTest::addColumn<QString>("appliedAddress");
    QTest::addColumn<QString>("appliedBaud");

    exchange::ScanPlan fast;
    fast.timeoutMs = 150;
    // Copied after the timeout is set, so it keeps the 150 ms. Addresses 1 to 10 take in both
    // sensors, 3 and 9.
    exchange::ScanPlan range = fast;
    range.bauds = {9600};
    range.firstAddress = 1;
    range.lastAddress = 10;

    QTest::newRow("one sensor at 17, 4800 baud")
        << ScanCase{{SensorAt(17, 123)}, 4800, fast}
        << QStringList{"地址 17，4800 bps，PM2.5 12.3，PM10 20，温度 27，湿度 60"} << "17"
        << "4800";
    QTest::newRow("two sensors on one line, by the address range")
        << ScanCase{{SensorAt(3, 11), SensorAt(9, 22)}, 9600, range}
        << QStringList{"地址 3，9600 bps，PM2.5 1.1，PM10 20，温度 27，湿度 60",
                       "地址 9，9600 bps，PM2.5 2.2，PM10 20，温度 27，湿度 60"}
        << "3"
        << "9600";
}

void ScanDialogTest::findsAndApplies() {
    QFETCH(ScanCase, scan);
    QFETCH(QStringList, finds);
    QFETCH(QString, appliedAddress);
    QFETCH(QString, appliedBaud);

    pmsim::LineConfig line;
    line.baud = scan.baud;
    line.strictBaud = true;
    pmsim::LineServer server(scan.sensors, line);
    QVERIFY(server.openPseudoTerminal());
    server.start();
    // Set before the dialog is built, so that its port 1 is this pseudo-terminal.
    qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));

    form::FormModel form;
    QSignalSpy applied(&form, &form::FormModel::findApplied);

    app::ScanDialog dialog(1, &form);
    dialog.show();
    QSignalSpy finished(&dialog, &app::ScanDialog::scanFinished);
    QVERIFY(dialog.startScan(scan.plan));
    // wait() counts only a signal emitted while it runs, so the scan has to end from the event
    // loop, not inside startScan.
    QVERIFY(finished.wait(20000));

    QStringList shown;
    for (int i = 0; i < dialog.findsList()->count(); ++i)
        shown << dialog.findsList()->item(i)->text();
    QCOMPARE(shown, finds);
    QCOMPARE(dialog.progressBar()->value(), dialog.progressBar()->maximum());
    // The bar counts the plan's steps and must reach the last one even though sensors were found
    // on the way.
    QCOMPARE(dialog.progressBar()->maximum(), scan.plan.steps());
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("关闭"));

    QVERIFY(dialog.applyButton()->isEnabled());
    // With two finds the choice matters: row 0 is address 3, so 9 must not reach the form.
    dialog.findsList()->setCurrentRow(0);
    dialog.applyButton()->click();
    // The dialog tells the form's model, which the window's boxes follow.
    QCOMPARE(applied.count(), 1);
    QCOMPARE(QString::number(applied[0][0].toInt()), appliedAddress);
    QCOMPARE(QString::number(applied[0][1].toInt()), appliedBaud);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    server.stop();
}

void ScanDialogTest::cancelStopsAtOnceAndReleasesThePort() {
    pmsim::LineConfig line;
    line.faults.dropShare = 1;  // nobody answers: every step waits for its deadline
    pmsim::LineServer server(SensorAt(1, 1), line);
    QVERIFY(server.openPseudoTerminal());
    server.start();
    qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));

    form::FormModel form;
    app::ScanDialog dialog(1, &form);
    dialog.show();
    exchange::ScanPlan plan;
    plan.firstAddress = 1;
    plan.lastAddress = 247;
    // 247 addresses at 1000 ms each take over four minutes for a single baud rate, so an end
    // within the 2000 ms allowed below can only come from the cancel.
    plan.timeoutMs = 1000;
    QSignalSpy finished(&dialog, &app::ScanDialog::scanFinished);
    QVERIFY(dialog.startScan(plan));
    // Cancel only once the bar has its range; the later check of value below maximum relies on it.
    QTRY_VERIFY(dialog.progressBar()->maximum() == plan.steps());
    dialog.cancelButton()->click();
    QVERIFY(finished.wait(2000));
    QVERIFY(!dialog.scanning());
    QCOMPARE(dialog.findsList()->count(), 0);
    QVERIFY(!dialog.applyButton()->isEnabled());
    QVERIFY(dialog.progressBar()->value() < dialog.progressBar()->maximum());
    QVERIFY(dialog.statusLabel()->text().startsWith(QStringLiteral("已取消")));

    // The port is free again: the form can open it.
    serial::SerialPort port;
    QVERIFY(port.setCommPort(1));
    // A port held elsewhere refuses a second open. The dialog is still alive here, so the cancel
    // itself must have released it, not the destructor.
    QVERIFY2(port.setPortOpen(true), qPrintable(port.errorString()));
    dialog.cancelButton()->click();  // now it closes
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    server.stop();
}

// Supplies main() with the application object that widgets need.
QTEST_MAIN(ScanDialogTest)
#include "scan_dialog_test.moc"

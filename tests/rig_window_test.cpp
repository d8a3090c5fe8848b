// 多路测试 over simulated sensors on pseudo-terminals, offscreen: rows, colours and counts
// follow the exchanges, and a port the main window holds is taken only when the user says so.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_window.h"
#include "app/monitor/trend_view.h"
#include "app/rig/rig_monitor.h"
#include "app/rig/rig_pm25_overlay.h"
#include "app/rig/rig_table_model.h"
#include "app/rig/rig_window.h"
#include "app/scan_dialog.h"
#include "exchange/exchange.h"
#include "line_server.h"
#include "monitor_data/exchange_log_model.h"
#include "support/sim_window_fixture.h"

namespace {

// Values are in tenths: 321 is shown as 32.1, and the fixed 600 as a humidity of 60.0.
pmsim::SensorConfig SensorAt(std::uint8_t address, std::uint16_t pm25Tenths) {
    pmsim::SensorConfig s;
    s.address = address;
    s.fixed = pmsim::Measurements{pm25Tenths, 200, 270, 600};
    return s;
}

// The caller has to keep the returned server for as long as a window polls it, since the server is
// the other end of the pseudo-terminal.
std::unique_ptr<pmsim::LineServer> Line(const std::vector<pmsim::SensorConfig>& sensors,
                                        pmsim::Faults faults = {}) {
    pmsim::LineConfig config;
    config.faults = faults;
    auto line = std::make_unique<pmsim::LineServer>(sensors, config);
    if (!line->openPseudoTerminal())
        qFatal("pmsim: %s", line->error().c_str());
    line->start();
    return line;
}

app::RigSensor Sensor(const QString& label, const pmsim::LineServer& line, int address) {
    app::RigSensor sensor;
    sensor.label = label;
    // The device path is copied as it is now. A test that puts a new server in the line's place
    // has to use a link instead.
    sensor.port = QString::fromStdString(line.devicePath());
    sensor.address = address;
    // Short, so that an address nobody answers at costs little time in each round.
    sensor.timeoutMs = 200;
    return sensor;
}

// Asks the model directly, without the view. The model gathers changes and passes them on in
// batches, so tests that read a cell while the rig is polling call flush() first.
QString Cell(app::RigTableModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role).toString();
}

// The look is kept under a role of its own on the verdict column. It is returned as an int, to be
// compared with a RowLook cast the same way.
int Look(app::RigTableModel& model, int row) {
    return model.data(model.index(row, app::RigTableModel::Verdict), app::RigTableModel::kLookRole)
        .toInt();
}

}  // namespace

// Each slot builds its own lines and window, so the order of the tests does not matter. The
// windows are driven as a user would, through widgets found by object name, and checked through
// the model.
class RigWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void openedWithCtrlTFromTheMenuAndFromTheCommandLine();
    void rowsColoursAndCountsFollowTheExchanges();
    void sensorsComeFromTheScanDialog();
    void sensorsComeFromARigFile();
    void aPortTheMainWindowHoldsIsTakenOnlyWhenTheUserSaysSo();
    void portsThatDoNotOpenAreNamedAndTheOthersRun();
    void aRigStartedWithTheProgramAsksForThePortTheWindowOpensAtStartUp();
    void theMonitorFollowsOneSensorOrOverlaysThePm25OfAll();
    void aLineThatHangsUpMarksItsSensorsGoneAndComesBack();
    void cellsAreDrawnAsTheStyleDrawsThemAndFollowTheirText();
    void theTimeSinceTheLastGoodReplyMovesOnWithoutExchanges();
    void aFrameTellsTheViewOfTheCellsThatChangedAlone();
};

void RigWindowTest::openedWithCtrlTFromTheMenuAndFromTheCommandLine() {
    testing_support::SimWindowFixture main(SensorAt(1, 321));
    main.window->show();
    main.window->activateWindow();
    // A shortcut reaches only the active window, so the key press has to wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(main.window.get()));
    QTest::keyClick(main.window.get(), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(main.window->rig().isVisible());
    QCOMPARE(main.window->rig().windowTitle(), QStringLiteral("多路测试"));
    // Closed so that being visible further down can only come from the menu action.
    main.window->rig().close();

    const QPoint pos(3, main.window->height() - 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, main.window->mapToGlobal(pos));
    // sendEvent() delivers at once, so the menu can be looked up on the next line. That also needs
    // the menu to be shown without blocking.
    QApplication::sendEvent(main.window.get(), &event);
    auto* menu = main.window->findChild<QMenu*>(QStringLiteral("mainContextMenu"));
    QVERIFY(menu != nullptr);
    auto* rig = menu->findChild<QAction*>(QStringLiteral("actionRig"));
    QVERIFY(rig != nullptr);
    QCOMPARE(rig->text(), QStringLiteral("多路测试…"));
    QCOMPARE(rig->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    rig->trigger();
    QTRY_VERIFY(main.window->rig().isVisible());

    int exitCode = -1;
    const std::optional<app::StartOptions> options =
        app::ParseStartOptions({"pmtest", "--rig", "burn-in.rig"}, exitCode);
    QVERIFY(options.has_value());
    // Only the parsing is tested: the name comes back as typed, and no such file is needed.
    QCOMPARE(options->rig, QStringLiteral("burn-in.rig"));
}

void RigWindowTest::rowsColoursAndCountsFollowTheExchanges() {
    // Two lines: two sensors and an address nobody answers at on one, an exception on the
    // other.
    auto first = Line({SensorAt(1, 123), SensorAt(2, 456)});
    pmsim::Faults refusing;
    // Set as a fault of the line, not of the sensor, so every request on it is refused.
    refusing.exception = 2;
    auto second = Line({SensorAt(1, 789)}, refusing);
    app::RigWindow window;
    // Rows keep the order in which sensors are added. The expected table and the first argument of
    // exchangeFinished both count on that.
    window.addSensor(Sensor("A-1", *first, 1));
    window.addSensor(Sensor("A-2", *first, 2));
    window.addSensor(Sensor("A-9", *first, 9));
    window.addSensor(Sensor("B-1", *second, 1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    app::RigTableModel& model = window.model();
    QCOMPARE(window.table().model()->rowCount(), 4);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("rig.csv"));
    // Recording and both spies begin before the rig starts, so that none of them misses an
    // exchange. The exact counts compared at the end depend on it.
    QVERIFY(window.startRecording(csv));
    QSignalSpy exchanges(&window, &app::RigWindow::exchangeFinished);
    QSignalSpy shown(&model, &QAbstractItemModel::dataChanged);
    window.start();
    QVERIFY(window.running());
    // Every sensor asked at least three times.
    QTRY_VERIFY_WITH_TIMEOUT(
        model.row(2).statistics.requests() >= 3 && model.row(3).statistics.requests() >= 3, 10000);
    window.stop();
    QVERIFY(!window.running());
    QVERIFY(shown.count() > 0);
    // The table shows at most one batch a frame, however many exchanges came.
    QVERIFY(shown.count() < exchanges.count());

    // A row that never had a good reply has no value, so its pm25 is an empty text rather than a
    // zero.
    struct Expected {
        QString label;
        QString pm25;
        QString verdict;
        app::RowLook look;
        QString rate;
    };
    const Expected expected[] = {
        {"A-1", "12.3", "正常", app::RowLook::Good, "100.0 %"},
        {"A-2", "45.6", "正常", app::RowLook::Good, "100.0 %"},
        {"A-9", "", "无应答", app::RowLook::Failed, "0.0 %"},
        {"B-1", "", "异常应答", app::RowLook::Failed, "0.0 %"},
    };
    for (int r = 0; r < 4; ++r) {
        const Expected& e = expected[r];
        QCOMPARE(Cell(model, r, app::RigTableModel::Label), e.label);
        QCOMPARE(Cell(model, r, app::RigTableModel::Pm25), e.pm25);
        QCOMPARE(Cell(model, r, app::RigTableModel::Verdict), e.verdict);
        QCOMPARE(Look(model, r), static_cast<int>(e.look));
        // The colour is checked as well as the look, so the two cannot drift apart.
        QCOMPARE(model.data(model.index(r, app::RigTableModel::Verdict), Qt::BackgroundRole)
                     .value<QColor>(),
                 app::RowColour(e.look));
        QCOMPARE(Cell(model, r, app::RigTableModel::SuccessRate), e.rate);
    }
    QCOMPARE(Cell(model, 0, app::RigTableModel::Humidity), QStringLiteral("60.0"));
    QVERIFY(Cell(model, 0, app::RigTableModel::LatencyP95).endsWith(QStringLiteral(" ms")));
    // Nobody answered at address 9, so there is no latency to show.
    QVERIFY(Cell(model, 2, app::RigTableModel::LatencyP95).isEmpty());
    QVERIFY(!Cell(model, 1, app::RigTableModel::SinceGood).isEmpty());
    // An exception is a reply, but not a good one, so the time since the last good reply stays
    // empty for B-1.
    QVERIFY(Cell(model, 3, app::RigTableModel::SinceGood).isEmpty());

    // The counts are the exchanges the window reported, sensor by sensor.
    std::array<std::int64_t, 4> perSensor{};
    // The first argument is the row of the sensor.
    for (const QList<QVariant>& e : exchanges)
        ++perSensor[static_cast<std::size_t>(e.at(0).toInt())];
    for (int r = 0; r < 4; ++r)
        QCOMPARE(model.row(r).statistics.requests(), perSensor[static_cast<std::size_t>(r)]);
    // One request on a line at a time: the first line's three sensors are asked in turn.
    QVERIFY(std::abs(perSensor[0] - perSensor[2]) <= 1);

    // Every sensor's rows in the one record, each with its label.
    window.recorder().stop();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per exchange and one for the header. The empty part after the last line break is
    // skipped.
    QCOMPARE(lines.size(), exchanges.count() + 1);
    // trimmed() takes off a carriage return, should the lines end in one.
    QVERIFY(lines[0].trimmed().endsWith(QStringLiteral(",label")));
    for (const char* label : {"A-1", "A-2", "A-9", "B-1"})
        QVERIFY(lines.filter(QStringLiteral(",%1").arg(label)).size() >= 3);
}

void RigWindowTest::sensorsComeFromTheScanDialog() {
    auto line = Line({SensorAt(3, 123), SensorAt(7, 456)});
    const QString device = QString::fromStdString(line->devicePath());
    // Set before the window is made, so that whatever looks the ports up finds this line. It stays
    // set for the rest of the process, and the later test that relies on it sets its own device.
    qputenv("PMTEST_PORTS", device.toLocal8Bit());
    app::RigWindow window;
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("rigFind")), Qt::LeftButton);
    auto* scan = window.findChild<app::ScanDialog*>(QStringLiteral("rigScanDialog"));
    QVERIFY(scan != nullptr);
    // The scan runs without a further click; the test only waits for it to end.
    QTRY_VERIFY_WITH_TIMEOUT(!scan->scanning(), 30000);
    // On a pseudo-terminal each sensor answers at every rate: a row each all the same.
    QCOMPARE(scan->finds().size(), 8);
    // The finds go in together: the table is made again once, not once a find.
    QSignalSpy remade(&window.model(), &QAbstractItemModel::modelReset);
    QTest::mouseClick(scan->applyButton(), Qt::LeftButton);
    QCOMPARE(remade.count(), 1);
    // The eight finds come down to two rows, one for each port and address, whatever the rate.
    QCOMPARE(window.model().rows(), 2);
    QCOMPARE(window.model().row(0).port, device);
    QCOMPARE(window.model().row(0).address, 3);
    QCOMPARE(window.model().row(1).address, 7);
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(window.model().row(1).statistics.good() >= 1, 5000);
    // The statistics are current as soon as they are counted, but the cell needs the pending batch
    // to be passed on.
    window.model().flush();
    QCOMPARE(Cell(window.model(), 1, app::RigTableModel::Pm25), QStringLiteral("45.6"));
}

void RigWindowTest::sensorsComeFromARigFile() {
    auto line = Line({SensorAt(1, 123), SensorAt(2, 456)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.rig"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[rig]\ninterval = 1\ntimeout = 200\n\n[sensor %1@1-2]\n\n"
                              "[sensor %1@2]\nlabel = slot 2\n")
                   .arg(QString::fromStdString(line->devicePath()))
                   .toUtf8());
    // Closed so that the text is on disk before the window reads it.
    file.close();
    app::RigWindow window;
    QVERIFY(!window.loadRigFile(path));  // sensor 2 is named twice
    QVERIFY2(window.statusText().contains(QStringLiteral("bench.rig:7:")),
             qPrintable(window.statusText()));
    // Truncated, so that nothing of the longer first text is left behind the new one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[rig]\ninterval = 1\ntimeout = 200\nlimit pm25 = 0:20\n\n"
                              "[sensor %1@1]\n\n[sensor %1@2]\nlabel = slot 2\n")
                   .arg(QString::fromStdString(line->devicePath()))
                   .toUtf8());
    file.close();
    QVERIFY2(window.loadRigFile(path), qPrintable(window.statusText()));
    // Two rows, so the refused file has left none behind.
    QCOMPARE(window.model().rows(), 2);
    // Without a label the sensor is shown as PORT@ADDRESS.
    QCOMPARE(Cell(window.model(), 0, app::RigTableModel::Label),
             QString::fromStdString(line->devicePath()) + "@1");
    QCOMPARE(Cell(window.model(), 1, app::RigTableModel::Label), QStringLiteral("slot 2"));
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(window.model().row(1).statistics.good() >= 1 &&
                                 window.model().row(0).statistics.good() >= 1,
                             5000);
    window.model().flush();
    // The rig's limits: 12.3 keeps to 0:20, 45.6 does not.
    QCOMPARE(Cell(window.model(), 0, app::RigTableModel::Verdict), QStringLiteral("正常"));
    QCOMPARE(Look(window.model(), 0), static_cast<int>(app::RowLook::Good));
    QCOMPARE(Cell(window.model(), 1, app::RigTableModel::Verdict),
             QStringLiteral("PM2.5 超出限值 0:20"));
    // A value outside its limits is still a good reply: the wait above counted it as one. Hence a
    // warning and not a failure.
    QCOMPARE(Look(window.model(), 1), static_cast<int>(app::RowLook::Warning));
}

void RigWindowTest::aPortTheMainWindowHoldsIsTakenOnlyWhenTheUserSaysSo() {
    testing_support::SimWindowFixture main(SensorAt(1, 321));
    // The whole test rests on the main window holding the port at this point.
    QVERIFY(main.port().PortOpen());
    const QString device = main.port().devicePath();
    app::RigWindow& rig = main.window->rig();
    // The address keeps its default, and the 32.1 read at the end shows that this reaches the
    // sensor at address 1.
    app::RigSensor sensor;
    sensor.label = QStringLiteral("slot 1");
    sensor.port = device;
    sensor.timeoutMs = 200;
    rig.addSensor(sensor);

    // start() returns with the question still open and nothing running. The answer, given by a
    // click, decides how it goes on.
    rig.start();
    QMessageBox* question = rig.heldPortQuestion();
    QVERIFY(question != nullptr);
    QVERIFY(question->text().startsWith(QStringLiteral("串口已打开或被占用！\n")));
    QVERIFY(question->text().contains(device));
    QVERIFY(!rig.running());
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("keepMain")),
                      Qt::LeftButton);
    // After a refusal the main window keeps its port, and the rig only names the port in its
    // status.
    QVERIFY(!rig.running());
    QVERIFY(main.port().PortOpen());
    QVERIFY(rig.statusText().contains(device));

    // An earlier answer is not remembered: each start asks again, so the question is fetched anew
    // as well.
    rig.start();
    question = rig.heldPortQuestion();
    QVERIFY(question != nullptr);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("takeOver")),
                      Qt::LeftButton);
    // The main window gives up the port, and the rig takes it without another call to start().
    QVERIFY(!main.port().PortOpen());
    QVERIFY(rig.running());
    QTRY_VERIFY_WITH_TIMEOUT(rig.model().row(0).statistics.good() >= 2, 5000);
    rig.model().flush();
    QCOMPARE(Cell(rig.model(), 0, app::RigTableModel::Pm25), QStringLiteral("32.1"));
}

void RigWindowTest::aRigStartedWithTheProgramAsksForThePortTheWindowOpensAtStartUp() {
    auto line = Line({SensorAt(1, 321)});
    const QString device = QString::fromStdString(line->devicePath());
    qputenv("PMTEST_PORTS", device.toLocal8Bit());
    // Collects the messages the main window would show, so that the test can check there were
    // none.
    testing_support::RecordingMessages messages;
    // With AfterFirstFrame the ports are not opened in the constructor, which leaves time to set
    // up the rig before the window is shown.
    app::MainWindow window(&messages, nullptr, app::MainWindow::PortStartUp::AfterFirstFrame);
    app::RigSensor sensor = Sensor("slot 1", *line, 1);
    window.rig().addSensor(sensor);
    // As pmtest --rig starts it, before the window has opened COM1.
    window.whenPortsStarted([&window] { window.rig().start(); });
    // The callback has to wait: starting now would let the rig take the port before the window
    // does.
    QVERIFY(!window.rig().running());
    window.show();
    // Showing the window leads to its first frame, then to its port being opened, and only then to
    // the rig's start and its question.
    QTRY_VERIFY(window.rig().heldPortQuestion() != nullptr);
    QVERIFY(window.MSComm1().PortOpen());
    QVERIFY(!window.rig().running());
    // Had either window simply run into the other's port, there would be a message here in place
    // of the question.
    QVERIFY2(messages.shown.empty(), qPrintable(messages.texts().join('|')));
}

void RigWindowTest::portsThatDoNotOpenAreNamedAndTheOthersRun() {
    auto line = Line({SensorAt(1, 123)});
    app::RigWindow window;
    app::RigSensor missing = Sensor("gone", *line, 1);
    missing.port = QStringLiteral("/nonexistent/ttyUSB7");
    // Two missing ports, to show that the status lists each of them and does not stop at the
    // first.
    app::RigSensor other = missing;
    other.label = QStringLiteral("gone too");
    other.port = QStringLiteral("/nonexistent/ttyUSB8");
    window.addSensor(Sensor("here", *line, 1));
    window.addSensor(missing);
    window.addSensor(other);
    window.start();
    // One port that opens is enough for the rig to run.
    QVERIFY(window.running());
    // The heading comes once, followed by a line for each port in the order of the rows.
    QCOMPARE(window.statusText(),
             QStringLiteral("串口已打开或被占用！\n设备 /nonexistent/ttyUSB7 不存在\n"
                            "设备 /nonexistent/ttyUSB8 不存在"));
    QTRY_VERIFY_WITH_TIMEOUT(window.model().row(0).statistics.good() >= 2, 5000);
}

void RigWindowTest::theMonitorFollowsOneSensorOrOverlaysThePm25OfAll() {
    auto line = Line({SensorAt(1, 123), SensorAt(2, 456)});
    app::RigWindow window;
    window.addSensor(Sensor("A-1", *line, 1));
    window.addSensor(Sensor("A-2", *line, 2));
    window.show();
    // Sensors count from 1 here, because 0 stands for the overlay of all. Opened before the start,
    // the monitor sees every exchange, which the equal counts below need.
    window.openMonitor(2);  // the second sensor
    app::MonitorWindow* monitor = window.monitor().monitor();
    QVERIFY(monitor != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(monitor));
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(window.model().row(0).statistics.good() >= 3 &&
                                 window.model().row(1).statistics.good() >= 3,
                             5000);
    // Stopped before comparing, since the counts would otherwise move between two reads.
    window.stop();
    // The monitor's statistics, trend and table are the second sensor's alone.
    QCOMPARE(window.monitor().statistics().requests(), window.model().row(1).statistics.requests());
    // The plot and the log take in new data in their own time, so each is brought up to date
    // before it is read.
    monitor->trend().redrawNow();
    // Index 0 is PM2.5. The simulated value is fixed, so the minimum and maximum are the same.
    QCOMPARE(monitor->trend().visibleSummary()[0].min, 45.6f);
    QCOMPARE(monitor->trend().visibleSummary()[0].max, 45.6f);
    app::ExchangeLogModel& log = monitor->log().model();
    log.flush();
    QCOMPARE(log.rowCount(), static_cast<int>(window.model().row(1).statistics.requests()));
    // A Modbus request starts with the address and then the function code: 02 03 is a register
    // read sent to the second sensor. A request to the first would start with 01.
    for (int r = 0; r < log.rowCount(); ++r)
        QVERIFY(log.data(log.index(r, app::ExchangeLogModel::Request), Qt::DisplayRole)
                    .toString()
                    .startsWith("02 03"));

    // Every sensor's PM2.5 on one plot, a line each.
    window.openMonitor(0);
    QVERIFY(window.monitor().monitor() == nullptr);  // the sensor's monitor is closed
    app::RigPm25Overlay& overlay = window.monitor().overlay();
    QVERIFY(overlay.isVisible());
    // The overlay is opened only after the rig has stopped, yet has a point for each good reply,
    // so the values are kept while it is closed. Its sensors count from 0, like the rows.
    QCOMPARE(overlay.points(0), static_cast<int>(window.model().row(0).statistics.good()));
    QCOMPARE(overlay.points(1), static_cast<int>(window.model().row(1).statistics.good()));
}

void RigWindowTest::aLineThatHangsUpMarksItsSensorsGoneAndComesBack() {
    QTemporaryDir dir;
    const std::string link = dir.filePath(QStringLiteral("line")).toStdString();
    // Makes a new server behind the same link each time it is called. The link's name stays while
    // the pseudo-terminal it leads to may be another one.
    const auto lineAt = [&link] {
        auto line = std::make_unique<pmsim::LineServer>(
            std::vector<pmsim::SensorConfig>{SensorAt(1, 111), SensorAt(2, 222)},
            pmsim::LineConfig{});
        if (!line->openPseudoTerminal(link))
            qFatal("pmsim: %s", line->error().c_str());
        line->start();
        return line;
    };
    auto line = lineAt();
    auto other = Line({SensorAt(1, 333)});
    app::RigWindow window;
    // Set before the start, and needed for the line to be picked up again without the user.
    window.findChild<QCheckBox*>(QStringLiteral("rigReconnect"))->setChecked(true);
    app::RigSensor first = Sensor("L-1", *line, 1);
    // The link instead of the device path that Sensor() filled in, because the device behind it is
    // replaced further down. The second sensor is a copy and shares it.
    first.port = QString::fromStdString(link);
    app::RigSensor second = first;
    second.label = QStringLiteral("L-2");
    second.address = 2;
    window.addSensor(first);
    window.addSensor(second);
    window.addSensor(Sensor("O-1", *other, 1));
    app::RigTableModel& model = window.model();
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(model.row(1).statistics.good() >= 2, 5000);

    line->hangUp();
    // Both sensors on the line are marked, not just the one that was being asked.
    QTRY_VERIFY_WITH_TIMEOUT(model.row(0).gone && model.row(1).gone, 5000);
    model.flush();
    QCOMPARE(Cell(model, 0, app::RigTableModel::Verdict), QStringLiteral("已断线"));
    QCOMPARE(Look(model, 1), static_cast<int>(app::RowLook::HangUp));
    // The other line goes on meanwhile.
    const std::int64_t otherBefore = model.row(2).statistics.good();
    // At least three more good replies, so the other line is polled on and has not merely finished
    // an open exchange.
    QTRY_VERIFY_WITH_TIMEOUT(model.row(2).statistics.good() > otherBefore + 2, 5000);
    QVERIFY(model.row(0).gone);

    // The old server has to go before the new one takes over the link. A plain assignment would
    // build the new one first and destroy the old one after it.
    line.reset();
    line = lineAt();
    const std::int64_t before = model.row(0).statistics.good();
    // Asking for more good replies than before shows that the row is really being polled again,
    // not only unmarked.
    QTRY_VERIFY_WITH_TIMEOUT(!model.row(0).gone && model.row(0).statistics.good() > before, 5000);
    QVERIFY(window.running());
}

namespace {

// The table's rows as they are drawn now, by its own delegate or by Qt's.
QImage Drawn(QTableView& table, bool byQt) {
    QAbstractItemDelegate* own = table.itemDelegate();
    QStyledItemDelegate qt;
    if (byQt)
        table.setItemDelegate(&qt);
    const QImage image = table.viewport()->grab().toImage();
    // The view does not own its delegate, so the local one has to be off the table before it goes
    // out of scope.
    if (byQt)
        table.setItemDelegate(own);
    return image;
}

}  // namespace

void RigWindowTest::cellsAreDrawnAsTheStyleDrawsThemAndFollowTheirText() {
    // Good values on the one line, a red verdict and empty cells for the address nobody has.
    auto line = Line({SensorAt(1, 123)});
    app::RigWindow window;
    window.addSensor(Sensor("A-1", *line, 1));
    window.addSensor(Sensor("A-9", *line, 9));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    app::RigTableModel& model = window.model();
    QTableView& table = window.table();
    // Its text moves on by the second; the others stand still once the rig stops.
    table.setColumnHidden(app::RigTableModel::SinceGood, true);
    window.start();
    // A-9 is asked after A-1, so by its second request the first row has had its replies too.
    QTRY_VERIFY_WITH_TIMEOUT(model.row(1).statistics.requests() >= 2, 5000);
    window.stop();
    // A selected row brings the selection colours into the comparison, next to the plain second
    // row.
    table.selectRow(0);
    const QImage polled = Drawn(table, false);
    QCOMPARE(polled, Drawn(table, true));

    // Started again, the rows empty: what is drawn follows the texts.
    model.restart();
    const QImage restarted = Drawn(table, false);
    // Makes sure that the picture did change. Otherwise the comparison below would say nothing
    // about texts remembered from an earlier drawing.
    QVERIFY(restarted != polled);
    QCOMPARE(restarted, Drawn(table, true));
}

void RigWindowTest::theTimeSinceTheLastGoodReplyMovesOnWithoutExchanges() {
    auto line = Line({SensorAt(1, 123)});
    app::RigWindow window;
    window.addSensor(Sensor("A-1", *line, 1));
    app::RigTableModel& model = window.model();
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(model.row(0).statistics.good() >= 1, 5000);
    // From here on no exchange can be what moves the text.
    window.stop();
    const QString stopped = Cell(model, 0, app::RigTableModel::SinceGood);
    QVERIFY(!stopped.isEmpty());
    // The view hears of it: a change of the column brings the new text.
    QString heard;
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& first, const QModelIndex& last) {
                // A change is reported as a rectangle of cells, so it counts if it covers row 0
                // and this column, even when it spans others.
                if (first.row() <= 0 && last.row() >= 0 &&
                    first.column() <= app::RigTableModel::SinceGood &&
                    last.column() >= app::RigTableModel::SinceGood)
                    heard = Cell(model, 0, app::RigTableModel::SinceGood);
            });
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty() && heard != stopped, 5000);
}

void RigWindowTest::aFrameTellsTheViewOfTheCellsThatChangedAlone() {
    // Fixed values: once the first replies are shown, the values and the verdict stay.
    auto line = Line({SensorAt(1, 123), SensorAt(2, 456)});
    app::RigWindow window;
    window.addSensor(Sensor("A-1", *line, 1));
    window.addSensor(Sensor("A-2", *line, 2));
    window.show();
    app::RigTableModel& model = window.model();
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(model.row(1).statistics.good() >= 2, 5000);
    // Passes on the first values before the spy exists, so that what it hears afterwards is only
    // what changed later.
    model.flush();
    QSignalSpy told(&model, &QAbstractItemModel::dataChanged);
    const std::int64_t before = model.row(1).statistics.good();
    // Five more replies with the same values, each a chance to report cells that did not change.
    QTRY_VERIFY_WITH_TIMEOUT(model.row(1).statistics.good() >= before + 5, 5000);
    window.stop();
    // Stopped, the time since the last good reply still moves on, and is told.
    const auto tellsSinceGood = [&told] {
        // Looks at the right-hand column of each change, so it finds those that end at SinceGood.
        for (const QList<QVariant>& change : told) {
            if (change.at(1).toModelIndex().column() == app::RigTableModel::SinceGood)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tellsSinceGood(), 5000);
    for (const QList<QVariant>& change : told) {
        const int left = change.at(0).toModelIndex().column();
        const int right = change.at(1).toModelIndex().column();
        // A change may lie wholly to the left of the values or wholly to the right of the verdict.
        // One from column 0 to the last would overlap them and fail.
        QVERIFY2(right < app::RigTableModel::Pm25 || left > app::RigTableModel::Verdict,
                 qPrintable(QStringLiteral("columns %1 to %2").arg(left).arg(right)));
    }
    // The silence about these columns must not come from their being empty.
    QCOMPARE(Cell(model, 1, app::RigTableModel::Pm25), QStringLiteral("45.6"));
}

// Widgets need a full QApplication, which this macro creates before running the slots.
QTEST_MAIN(RigWindowTest)
#include "rig_window_test.moc"

// The monitor window over the simulated sensor: opened from the main window, the trend, the
// table of exchanges, the statistics and recording.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <qcustomplot.h>
#include <QScrollBar>
#include <QWheelEvent>
#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <csignal>

#include "app/main_context_menu.h"
#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_placement.h"
#include "app/monitor/monitor_settings.h"
#include "app/monitor/statistics_view.h"
#include "app/monitor/trend_view.h"
#include "modbus/exchange_judge.h"
#include "monitor_data/exchange_log_model.h"
#include "sensor.h"
#include "support/monitored_line.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"

using testing_support::MonitoredLine;
using testing_support::SimWindowFixture;

namespace {

// Spacing in milliseconds between the times stamped on made-up exchanges. Tests multiply it by an
// index, so exchange 51 lies 2550 ms after the first; nothing sleeps for it.
constexpr qint64 kPeriodMs = 50;

// A measurement exchange from real frames: the request, the simulated sensor's reply to it
// (or none), judged as the tracker judges it, at the given time.
exchange::Exchange Polled(pmsim::Sensor& sensor, const QDateTime& time, bool answered = true) {
    exchange::Exchange e;
    e.time = time;
    e.awaited = modbus::ReplyKind::Measurement;
    // Address 1, function 3, start register 0, 4 registers. With the checksum and a trailing zero
    // byte it is shown elsewhere as 01 03 00 00 00 04 44 09 00, nine bytes in all.
    const modbus::MeasurementFrame request = modbus::BuildMeasurementFrame(1, 3, 0, 4);
    e.request.assign(request.begin(), request.end());
    if (answered) {
        // Just the first eight bytes go to the sensor, since the ninth comes after the checksum.
        // The result is dereferenced unchecked, so the sensor passed in must be one that answers
        // this request.
        e.reply = *sensor.answer(std::span<const std::uint8_t>(request.data(), 8));
        e.latencyMs = 15.0;
    }
    // Judged last, once the reply is either filled in or left empty. An exchange without a reply
    // therefore gets its failed verdict from the same judge as the rest, not from a special case
    // here.
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    return e;
}

// The monitor fed with exchanges straight through the tracker's signal.
struct FedMonitor {
    // The monitor must be on screen before a test feeds it. A failed QVERIFY would merely return
    // from the constructor and let the test run on with a hidden window, so qFatal ends the
    // program instead.
    FedMonitor() {
        monitor.show();
        if (!QTest::qWaitForWindowExposed(&monitor))
            qFatal("the monitor was not shown");
    }
    // Emitting the tracker's own signal reaches whatever the host has connected to it, such as the
    // log, the trend and the recorder, with no port open and no waiting for a line.
    void feed(const exchange::Exchange& e) { emit host.tracker().finished(e); }

    // Declaration order matters from here on: the host is built on this port and the monitor
    // reference is taken from the host. Destruction runs the other way, so the host goes before
    // the port it uses.
    serial::SerialPort port;  // never opened
    app::MonitorHost host{port};
    app::MonitorWindow& monitor = host.monitor();
    pmsim::Sensor sensor;
};

// How many of this process's open files are the device at path.
int OpenFilesOf(const QString& path) {
    int count = 0;
    // Entries of /proc/self/fd are links named after the descriptors. The System filter lets
    // through those that lead to devices, and the link's target is then compared with the path as
    // text, so path must be the device's real name.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System))
        count += fd.symLinkTarget() == path ? 1 : 0;
    return count;
}

}  // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first; a slot ending in
// _data supplies the rows for the test of the same name. The tests share one object and one
// settings folder, so what a window saves in one test can be read by a later one.
class MonitorTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void menuAndShortcutOpenTheMonitor_data();
    void menuAndShortcutOpenTheMonitor();
    void menuStartsAndStopsRecording();
    void eachReplyInTheTrendAndTheTable_data();
    void eachReplyInTheTrendAndTheTable();
    void statisticsAddUpUnderDroppedReplies();
    void openedLateShowsWhatCameBefore();
    void aBusyLoopCutsNoReplyWhilePolling();
    void recordingFromTheMonitorWritesThatSpan();
    void tableKeepsTheLastExchangesAndFollowsTheNewest();
    void aLongReplyKeepsItsFirstBytesAndTheCountOfTheRest();
    void rowsAreGatheredOnlyWhileAViewFollowsThem();
    void aRingNobodyFollowsStillShowsEachRowAsItCame();
    void trendFollowsUntilTheUserZoomsOrDrags_data();
    void trendFollowsUntilTheUserZoomsOrDrags();
    void commandLine_data();
    void commandLine();
    void recordFailureBoxLeavesPollingGoing();
    void pictureSaveFailureIsANotice();
    void closingTheMainWindowEndsTheProgram();
    void besidePosition_data();
    void besidePosition();
    void opensBesideTheMainWindowAndKeepsItsPlace_data();
    void opensBesideTheMainWindowAndKeepsItsPlace();
    void widthStaysAsFiguresFillIn();

  private:
    // Deleted with the test object, which main destroys after the last test has run, so the folder
    // is there for as long as windows may write settings.
    QTemporaryDir settingsDir_;
};

void MonitorTest::initTestCase() {
    // The monitor's remembered size and folder go to a folder of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
}

void MonitorTest::menuAndShortcutOpenTheMonitor_data() {
    // Either the shortcut itself or the object name of the widget to right-click. The name frmMain
    // stands for the window; another name is looked up as a group box inside it.
    QTest::addColumn<QString>("how");
    QTest::newRow("right-click on a frame") << "Frame5";
    QTest::newRow("right-click on the background") << "frmMain";
    QTest::newRow("Ctrl+M") << "Ctrl+M";
}

void MonitorTest::menuAndShortcutOpenTheMonitor() {
    QFETCH(QString, how);
    SimWindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Has to come before the first call of monitor(), which makes the window on demand. After such
    // a call this check could no longer tell whether the menu or the shortcut did it.
    QVERIFY(!f.window->monitor().monitorMade());

    if (how == "Ctrl+M") {
        f.window->activateWindow();
        // Qt delivers a shortcut only in the active window, and activation arrives from the
        // platform some time after it is asked for, hence the wait before the key press.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_M, Qt::ControlModifier);
    } else {
        QWidget* target = how == "frmMain" ? static_cast<QWidget*>(f.window.get())
                                           : f.get<QGroupBox>(qPrintable(how));
        const QPoint pos(3, target->height() - 3);  // a corner with no control on it
        // The event carries the point twice, in the widget's own coordinates and in the screen's.
        // If the frame ignores it, QApplication passes it on to the parent, which is how a click
        // on a frame can reach the window.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        auto* menu = f.window->findChild<QMenu*>("mainContextMenu");
        QVERIFY(menu != nullptr);
        QTRY_VERIFY(menu->isVisible());
        // The texts are gathered in menu order, separators included, and compared as one list, so
        // an entry that is moved, added or put in another group fails the test as well as one that
        // is reworded.
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts,
                 (QStringList{"监视窗口…", "开始记录…", "", "查找传感器…", "断线后自动重连",
                              "结果数据库…", "多路测试…", "", "评估…", "", "语言 / Language"}));
        // Triggered directly, without a click on the menu, so the test does not depend on where
        // the entry is drawn.
        menu->findChild<QAction*>("actionMonitor")->trigger();
    }
    // monitorMade() is asked first, and && stops there while it is false. Asking for monitor()
    // straight away would make the window that the test is waiting for.
    QTRY_VERIFY(f.window->monitor().monitorMade() && f.window->monitor().monitor().isVisible());
    app::MonitorWindow& monitor = f.window->monitor().monitor();
    QCOMPARE(monitor.windowTitle(), QString("监视"));
    QVERIFY(monitor.isWindow());
    // The order of the tabs is relied on elsewhere: the test of the table picks the exchange log
    // by index 1.
    QCOMPARE(monitor.tabs().count(), 3);
    QCOMPARE(monitor.tabs().tabText(0), QString("趋势"));
    QCOMPARE(monitor.tabs().tabText(1), QString("通讯记录"));
    QCOMPARE(monitor.tabs().tabText(2), QString("统计"));

    // Closing the monitor leaves the main window as it was.
    monitor.close();
    QVERIFY(!monitor.isVisible());
    QVERIFY(f.window->isVisible());
}

void MonitorTest::menuStartsAndStopsRecording() {
    SimWindowFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("menu.csv");
    app::MonitorHost& host = f.window->monitor();
    QWidget* dialogParent = nullptr;
    // Takes the place of the file dialog, which would wait for a user. It notes the widget the
    // dialog would belong to and answers with the path at once.
    host.monitor().setFileChooser([&](QWidget* parent, const QString&) {
        dialogParent = parent;
        return path;
    });
    const auto trigger = [&](const QString& expectedText) {
        // A new menu for each call, since the text of the record action is settled by whether a
        // recording runs when the menu is built. The pointer deletes the menu before its parent
        // window goes.
        std::unique_ptr<QMenu> menu(app::BuildMainContextMenu(host, f.window.get()));
        QAction* record = menu->findChild<QAction*>("actionRecord");
        // A mismatch here leaves only the lambda, before the action is triggered. The check of
        // recording() after the call then fails too, as the state has not changed.
        QCOMPARE(record->text(), expectedText);
        record->trigger();
    };
    trigger("开始记录…");
    QVERIFY(host.recorder().recording());
    QCOMPARE(host.recorder().path(), path);
    // Recording was started from the main window's menu, so the dialog must belong to that window
    // and not to the monitor, which is hidden at this point.
    QCOMPARE(dialogParent, static_cast<QWidget*>(f.window.get()));
    QVERIFY(!host.monitor().isVisible());  // recording needs no monitor on screen
    trigger("停止记录");
    QVERIFY(!host.recorder().recording());
    QVERIFY(QFileInfo::exists(path));
}

void MonitorTest::eachReplyInTheTrendAndTheTable_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("key");  // empty: any failed verdict (a changed byte lands anywhere)
    QTest::addColumn<int>("pointsAdded");
    // The look travels as a plain int and is cast back for RowColour at the end of the test, so
    // the enum needs no registration as a column type.
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("failure");
    const auto look = [](app::RowLook l) { return static_cast<int>(l); };
    QTest::newRow("good") << ""
                          << "ok" << 1 << look(app::RowLook::Good) << false;
    // Out of range is the middle case: the reply is intact, so its values still make a point in
    // the trend, but the row is coloured as a warning. It does not count as a failure for the
    // filter.
    QTest::newRow("out of range") << "out-of-range"
                                  << "out-of-range" << 1 << look(app::RowLook::Warning) << false;
    QTest::newRow("broken") << "corrupt"
                            << "" << 0 << look(app::RowLook::Failed) << true;
    QTest::newRow("missing") << "drop"
                             << "no-reply" << 0 << look(app::RowLook::Failed) << true;
    QTest::newRow("exception") << "exception"
                               << "exception" << 0 << look(app::RowLook::Failed) << true;
}

void MonitorTest::eachReplyInTheTrendAndTheTable() {
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(int, pointsAdded);
    QFETCH(int, look);
    QFETCH(bool, failure);
    MonitoredLine line;
    app::MonitorWindow& monitor = line.host.monitor();
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));

    // One good exchange before the fault gives the later checks a fixed start: row 0 is good and
    // the trend holds one point. A dropped reply then leaves 1 point in 2 rows, an out-of-range
    // one 2 points in 2 rows.
    QCOMPARE(line.measure().key(), QString("ok"));
    // A share of 1.0 hits the very next reply for certain, so the single exchange that follows
    // needs no repeats. The good row leaves the faults at their defaults.
    pmsim::Faults faults;
    if (fault == "corrupt")
        faults.corruptShare = 1.0;
    else if (fault == "drop")
        faults.dropShare = 1.0;
    else if (fault == "exception")
        faults.exception = 0x02;
    line.server.setFaults(faults);
    if (fault == "out-of-range")
        line.server.withSensor([](pmsim::Sensor& s) { s.setMeasurements({10000, 200, 270, 600}); });
    const exchange::Exchange exchange = line.measure();
    if (key.isEmpty())
        QCOMPARE(exchange.judgement.severity, modbus::Severity::Failed);
    else
        QCOMPARE(exchange.key(), key);

    // The trend: a point per good reply; anything else breaks the line.
    app::TrendView& trend = monitor.trend();
    QCOMPARE(trend.model().pointCount(), std::size_t(1 + pointsAdded));
    // A failed exchange still takes a row in the trend's model, without a point. That row is what
    // separates the points on either side of it.
    QCOMPARE(trend.model().rowCount(), std::size_t(2));
    // Draws at once instead of waiting for the view's own redraw, so the summary read next already
    // covers the second exchange.
    trend.redrawNow();
    QCOMPARE(trend.visibleSummary()[0].count, std::size_t(1 + pointsAdded));

    // The table: both exchanges, coloured by their verdicts.
    app::ExchangeLogView& log = monitor.log();
    // The model the table shows, not the log's own: the failures filter acts on this one, so row
    // numbers here are those the user sees.
    QAbstractItemModel* shown = log.table().model();
    // Retried, because with a table attached the log gathers new rows and inserts them a little
    // later.
    QTRY_COMPARE(shown->rowCount(), 2);
    const auto cell = [shown](int row, int column, int role = Qt::DisplayRole) {
        return shown->index(row, column).data(role);
    };
    QCOMPARE(cell(1, app::ExchangeLogModel::Request).toString(),
             QString("01 03 00 00 00 04 44 09 00"));
    // Two booleans are compared, so it works both ways: the cell must be empty when the reply was
    // dropped and filled in the other cases, a corrupt reply included.
    QCOMPARE(cell(1, app::ExchangeLogModel::Reply).toString().isEmpty(), fault == "drop");
    QCOMPARE(cell(1, app::ExchangeLogModel::Verdict).toString(), exchange.detail());
    QCOMPARE(cell(1, app::ExchangeLogModel::Latency).toString().isEmpty(),
             !exchange.latencyMs.has_value());
    QCOMPARE(cell(0, 0, Qt::BackgroundRole).value<QColor>(), app::RowColour(app::RowLook::Good));
    QCOMPARE(cell(1, 0, Qt::BackgroundRole).value<QColor>(),
             app::RowColour(static_cast<app::RowLook>(look)));

    // Failures only.
    log.failuresOnly().click();
    // Checked right after the click with no retry, so the filter has to act at once. With a failed
    // exchange the row that was 1 is now row 0, which the next check reads.
    QCOMPARE(shown->rowCount(), failure ? 1 : 0);
    if (failure)
        QCOMPARE(cell(0, app::ExchangeLogModel::Verdict).toString(), exchange.detail());
    log.failuresOnly().click();
    QCOMPARE(shown->rowCount(), 2);
}

void MonitorTest::statisticsAddUpUnderDroppedReplies() {
    pmsim::LineConfig config;
    config.faults.dropShare = 0.5;
    MonitoredLine line({}, config);
    app::MonitorWindow& monitor = line.host.monitor();
    monitor.show();
    constexpr int kRequests = 30;
    for (int i = 0; i < kRequests; ++i)
        line.measure();

    const exchange::Statistics& stats = line.host.statistics();
    QCOMPARE(stats.requests(), std::int64_t(kRequests));
    std::int64_t counted = 0;
    // The loop treats OutOfRange as the last value of the enum and counts from 0 up to it. A
    // verdict added behind it would be left out, and the sum would fall short if such a verdict
    // occurred.
    for (int v = 0; v <= static_cast<int>(modbus::Verdict::OutOfRange); ++v)
        counted += stats.count(static_cast<modbus::Verdict>(v));
    QCOMPARE(counted, std::int64_t(kRequests));
    // Every reply the sensor sent was good, and only those.
    QCOMPARE(stats.good(), std::int64_t(line.server.stats().replies));
    QCOMPARE(stats.good() + stats.count(modbus::Verdict::NoReply), std::int64_t(kRequests));
    // Both outcomes must occur, or the sums above would show little. With independent drops at one
    // half, 30 requests all going the same way has a chance of about 2 in a thousand million.
    QVERIFY(stats.good() > 0 && stats.good() < kRequests);

    app::StatisticsView& view = monitor.statistics();
    monitor.tabs().setCurrentWidget(&view);  // figures are kept up to date where they are seen
    QTRY_COMPARE(view.figure("requests"), QString::number(kRequests));
    QCOMPARE(view.figure("good"), QString::number(stats.good()));
    QCOMPARE(view.figure("ok"), QString::number(stats.good()));
    QCOMPARE(view.figure("no-reply"), QString::number(stats.count(modbus::Verdict::NoReply)));
    QCOMPARE(view.figure("crc"), QString("0"));
    // One decimal and a space before the sign: 14 good replies of 30 would read 46.7 %.
    QCOMPARE(view.figure("rate"),
             QString("%1 %").arg(100.0 * double(stats.good()) / kRequests, 0, 'f', 1));
    // A dash is what the view shows for a latency when there is none to report, as the check after
    // clearing confirms for the maximum.
    QVERIFY(view.figure("latencyP50") != "-");

    // They restart with the counters.
    line.host.clearStatistics();
    // No retry this time: clearing has to reach the visible figures before the call returns, not
    // at the view's next update.
    QCOMPARE(view.figure("requests"), QString("0"));
    QCOMPARE(view.figure("ok"), QString("0"));
    QCOMPARE(view.figure("latencyMax"), QString("-"));
}

// The monitor open over the real window polling at 50 ms, with the loop held up for 45 ms
// after every fourth reply, as a slow redraw of the trend holds it: the tick due meanwhile
// comes late and the one after it early, within the reply to the late request.
void MonitorTest::aBusyLoopCutsNoReplyWhilePolling() {
    constexpr int kExchanges = 240;
    SimWindowFixture f;
    f.window->show();
    f.window->monitor().openMonitor();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window->monitor().monitor()));
    int exchanges = 0;
    int blocks = 0;
    QStringList failed;
    QObject::connect(&f.tracker(), &exchange::ExchangeTracker::finished,
                     [&](const exchange::Exchange& e) {
                         ++exchanges;
                         if (e.judgement.severity == modbus::Severity::Failed)
                             failed << e.key() + ": " + e.detail();
                         // Every fourth exchange leads to a hold-up, unless it ended at its
                         // deadline; after a reply that never completed there is no late tick of
                         // the kind wanted here.
                         if (exchanges % 4 != 0 || e.endedAtDeadline)
                             return;
                         // Put off to a later turn of the event loop, so the sleep does not sit
                         // inside the signal and delay its other receivers.
                         QTimer::singleShot(0, [&blocks] {
                             ++blocks;
                             // A real sleep of the thread that runs the event loop. QTest::qWait
                             // would go on handling events and hold up nothing.
                             std::this_thread::sleep_for(std::chrono::milliseconds(45));
                         });
                     });
    f.setText("txtTimerSet", "50");
    f.click("cmdOneM");
    // At 50 ms apiece, 240 exchanges take at least 12 s, more than the 5 s that QTRY_VERIFY allows
    // by default.
    QTRY_VERIFY_WITH_TIMEOUT(exchanges >= kExchanges, 60000);
    f.click("cmdStopOnce");
    // Every fourth of 240 exchanges allows 60 hold-ups, and at least 48 must have happened.
    // Without this check the test could pass with the loop hardly ever busy.
    QVERIFY(blocks >= kExchanges / 5);
    // Compared as a list rather than a count, so that a failure prints the keys and details of the
    // exchanges that went wrong.
    QCOMPARE(failed, QStringList());
}

void MonitorTest::recordingFromTheMonitorWritesThatSpan() {
    MonitoredLine line;
    QTemporaryDir dir;
    const QString path = dir.filePath("readings.csv");
    app::MonitorWindow& monitor = line.host.monitor();
    QStringList foldersOffered;
    // Stands in for the dialog and keeps the folder it was offered at each start, which the end of
    // the test compares with the folder of the first file.
    monitor.setFileChooser([&](QWidget*, const QString& folder) {
        foldersOffered << folder;
        return path;
    });
    monitor.show();
    auto* button = monitor.findChild<QPushButton*>("recordButton");
    auto* state = monitor.findChild<QLabel*>("recordState");
    QCOMPARE(button->text(), QString("开始记录…"));

    line.measure();  // before recording: not in the file
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(line.host.recorder().recording());
    QCOMPARE(button->text(), QString("停止记录"));
    line.measure();
    // Closing the monitor stops nothing.
    monitor.close();
    line.measure();
    QVERIFY(line.host.recorder().recording());
    line.host.openMonitor();
    line.measure();
    // Three rows: one exchange with the monitor open, one with it closed and one after it was
    // opened again. Retried, as the label is refreshed on its own rhythm and not with each row.
    QTRY_VERIFY(state->text().contains("已写 3 行"));
    QVERIFY(state->text().contains("readings.csv"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!line.host.recorder().recording());
    QCOMPARE(button->text(), QString("开始记录…"));
    line.measure();  // after recording: not in the file either

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Any byte order mark is removed so that the first line begins with its column name, and
    // skipping empty parts drops the piece behind the final newline.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 3);
    QVERIFY(lines[0].startsWith("time,port,baud,address,function,request,reply,verdict"));
    for (int i = 1; i < lines.size(); ++i) {
        // Counted from 0 along the header, field 5 is the request and field 7 the verdict.
        // Splitting at commas finds them as long as no field before them contains one.
        const QStringList fields = lines[i].split(',');
        QCOMPARE(fields.value(5), QString("01 03 00 00 00 04 44 09 00"));
        QCOMPARE(fields.value(7), QString("ok"));
    }

    // The next recording offers the folder of the last.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // Four clicks so far, start and stop twice over, yet two folders: the chooser is asked at a
    // start and not at a stop.
    QCOMPARE(foldersOffered.size(), 2);
    QCOMPARE(foldersOffered[1], QFileInfo(path).absolutePath());
}

void MonitorTest::tableKeepsTheLastExchangesAndFollowsTheNewest() {
    FedMonitor f;
    f.monitor.tabs().setCurrentIndex(1);
    app::ExchangeLogView& log = f.monitor.log();
    const int capacity = log.model().capacity();
    QVERIFY(capacity >= 10000);
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Gives each index a time of its own, so that a row can be recognised later by the time in its
    // first column.
    const auto at = [&start](int i) { return start.addMSecs(i * kPeriodMs); };
    const auto shownTime = [](const QDateTime& t) {
        return t.toLocalTime().toString("HH:mm:ss.zzz");
    };
    QAbstractItemModel* shown = log.table().model();
    QScrollBar* bar = log.table().verticalScrollBar();
    // Continues from the number of rows shown, so each call picks up the numbering where the last
    // one ended. That holds only until the ring is full; from then on the count stands still, and
    // the loop further down supplies the indices itself.
    const auto feedUpTo = [&](int end, bool answered = true) {
        for (int i = shown->rowCount(); i < end; ++i)
            f.feed(Polled(f.sensor, at(i), answered));
        // Puts the gathered rows into the table now, so the next call counts from the true number
        // of rows. The events handled after it let the view lay them out and move its scroll bar.
        log.model().flush();
        QCoreApplication::processEvents();
    };
    // Followed at the bottom ...
    feedUpTo(200);
    // Enough travel that the middle of the bar, used next, is clearly away from the bottom and
    // cannot be taken for following.
    QTRY_VERIFY(bar->maximum() > 100);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // ... until the user scrolls up; back at the bottom it follows again.
    bar->setValue(bar->maximum() / 2);
    const int readingAt = bar->value();
    feedUpTo(205);
    QCOMPARE(bar->value(), readingAt);
    bar->setValue(bar->maximum());
    feedUpTo(210);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // The ring keeps the newest exchanges.
    feedUpTo(capacity);
    for (int i = capacity; i < capacity + 49; ++i)
        f.feed(Polled(f.sensor, at(i)));
    f.feed(Polled(f.sensor, at(capacity + 49), false));
    // A hang-up is an entry without request or reply; it brings its own text. It takes a place in
    // the ring like an exchange and passes the failures filter.
    exchange::Exchange hangUp;
    hangUp.kind = exchange::EntryKind::HangUp;
    hangUp.time = at(capacity + 50);
    hangUp.eventText = "串口已断开";
    f.feed(hangUp);
    log.model().flush();
    QCOMPARE(shown->rowCount(), capacity);
    // Indices 0 to capacity + 50 have been fed, capacity + 51 entries in all. The oldest 51, 0 to
    // 50, have been pushed out, so the first row is index 51.
    QCOMPARE(shown->index(0, 0).data().toString(), shownTime(at(51)));
    QCOMPARE(shown->index(capacity - 1, 0).data().toString(), shownTime(at(capacity + 50)));
    QCOMPARE(shown->index(capacity - 1, 0).data(Qt::BackgroundRole).value<QColor>(),
             app::RowColour(app::RowLook::HangUp));
    QCOMPARE(shown->index(capacity - 2, 0).data(Qt::BackgroundRole).value<QColor>(),
             app::RowColour(app::RowLook::Failed));
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Failures only: the missing reply and the hang-up.
    log.failuresOnly().click();
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(shown->index(1, app::ExchangeLogModel::Verdict).data().toString(), hangUp.detail());
}

// Nobody looking, a row goes in at once and no timer wakes the program for it; with a view,
// rows are gathered and shown together; once it is gone, rows go in at once again.
void MonitorTest::rowsAreGatheredOnlyWhileAViewFollowsThem() {
    pmsim::Sensor sensor;
    const exchange::Exchange e = Polled(sensor, QDateTime::currentDateTimeUtc());
    app::ExchangeLogModel model(100);
    model.add(e);
    QCOMPARE(model.rowCount(), 1);

    {
        QTableView view;
        // Attaching a view is what switches the model from inserting at once to gathering.
        view.setModel(&model);
        model.add(e);
        model.add(e);
        // Still 1 although two rows were added: nothing has returned to the event loop since, so
        // the gathered rows are pending. The retried check below runs the loop and sees 1 + 2 = 3.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(view.model()->rowCount(), 1);
        QTRY_COMPARE(view.model()->rowCount(), 3);
    }
    // The view gone, rows go in at once again.
    model.add(e);
    // The 3 rows from before and this one, with no event handled in between.
    QCOMPARE(model.rowCount(), 4);
}

// With nobody following, rows go straight into the ring, over the oldest and into their
// buffers: each row shows its own bytes and words once a view comes, and an index someone
// keeps on the rows still moves with them.
void MonitorTest::aRingNobodyFollowsStillShowsEachRowAsItCame() {
    pmsim::Sensor sensor;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // A good reply of 13 bytes with 40 more behind it, the longest of the five. It is first in, so
    // its place is the first to be taken over, and by an exchange with no reply at all: bytes left
    // behind would show up there.
    exchange::Exchange noisy = Polled(sensor, start);
    noisy.reply.insert(noisy.reply.end(), 40, 0x55);
    noisy.judgement = modbus::JudgeExchange(noisy.request, noisy.awaited, noisy.reply);
    exchange::Exchange badCrc = Polled(sensor, start.addMSecs(kPeriodMs));
    // Flipping the bits of the last byte spoils the checksum for certain while the length stays
    // the same.
    badCrc.reply.back() ^= 0xFF;
    badCrc.judgement = modbus::JudgeExchange(badCrc.request, badCrc.awaited, badCrc.reply);
    const std::vector<exchange::Exchange> fed{noisy, badCrc,
                                              Polled(sensor, start.addMSecs(2 * kPeriodMs)),
                                              Polled(sensor, start.addMSecs(3 * kPeriodMs), false),
                                              Polled(sensor, start.addMSecs(4 * kPeriodMs))};
    // Room for three of the five: the fourth replaces the noisy one and the fifth the one with the
    // bad checksum, leaving fed[2] to fed[4] as rows 0 to 2.
    app::ExchangeLogModel model(3);
    for (const exchange::Exchange& e : fed)
        model.add(e);
    QCOMPARE(model.rowCount(), 3);
    const auto text = [](const std::vector<std::uint8_t>& bytes) {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                .toHex(' ')
                .toUpper());
    };
    QTableView view;
    view.setModel(&model);
    for (int row = 0; row < 3; ++row) {
        const exchange::Exchange& e = fed[std::size_t(row) + 2];
        QCOMPARE(model.index(row, app::ExchangeLogModel::Reply).data().toString(), text(e.reply));
        QCOMPARE(model.index(row, app::ExchangeLogModel::Verdict).data().toString(), e.detail());
    }

    app::ExchangeLogModel kept(3);
    for (int i = 0; i < 3; ++i)
        kept.add(fed[std::size_t(i)]);
    // A persistent index moves only if the model announces rows removed and inserted. The fourth
    // exchange pushes out row 0, so the index made on row 2 must end at row 1 and still read the
    // detail of fed[2].
    const QPersistentModelIndex last(kept.index(2, app::ExchangeLogModel::Verdict));
    kept.add(fed[3]);
    kept.flush();
    QCOMPARE(last.row(), 1);
    QCOMPARE(last.data().toString(), fed[2].detail());
}

// A good reply followed by 4000 bytes of noise: the row keeps the first bytes and says how
// many more came, and a table full of such rows stays small.
void MonitorTest::aLongReplyKeepsItsFirstBytesAndTheCountOfTheRest() {
    constexpr int kRows = 100;
    constexpr int kKept = app::ExchangeLogModel::kKeptBytes;
    pmsim::Sensor sensor;
    exchange::Exchange e = Polled(sensor, QDateTime::currentDateTimeUtc());
    // Multiples of 7 cut to a byte run through all 256 values before repeating, so the noise has
    // no constant stretch.
    for (int i = 0; i < 4000; ++i)
        e.reply.push_back(static_cast<std::uint8_t>(i * 7));
    e.judgement = modbus::JudgeExchange(e.request, e.awaited, e.reply);
    // A warning and not a failure: the good reply at the front still counts, and the noise behind
    // it is what the verdict remarks on.
    QCOMPARE(e.judgement.severity, modbus::Severity::Warning);

    app::ExchangeLogModel model(kRows);
    // Taken before a row is added, so that whatever the empty model needs is not charged to the
    // rows in the sum below.
    const std::size_t empty = model.byteCount();
    for (int i = 0; i < kRows; ++i)
        model.add(e);
    model.flush();
    QCOMPARE(model.rowCount(), kRows);
    const QString reply = model.index(0, app::ExchangeLogModel::Reply).data().toString();
    QVERIFY(reply.startsWith("01 03 08 "));
    // The mark in the middle parts the kept bytes from the remark about the rest. In front of it
    // there must be exactly kKept bytes; behind it the count is 4013 - kKept, as the reply is 13
    // good bytes and 4000 of noise.
    QCOMPARE(reply.section(" … ", 0, 0).split(' ').size(), kKept);
    QCOMPARE(reply.section(" … ", 1), QString("另有 %1 个字节").arg(e.reply.size() - kKept));
    const QString verdict = model.index(0, app::ExchangeLogModel::Verdict).data().toString();
    QVERIFY(verdict.startsWith(e.detail().left(40)));
    QVERIFY(verdict.size() <= app::ExchangeLogModel::kKeptVerdictChars + 1);
    // The bytes kept, their verdict's text and a little more, not the noise's 4000.
    const std::size_t perRow = (model.byteCount() - empty) / kRows;
    // Text counts two bytes a character, hence the inner 2; the outer one leaves as much again for
    // the row's other fields and spare room.
    QVERIFY2(perRow < 2 * (kKept + 2 * app::ExchangeLogModel::kKeptVerdictChars),
             qPrintable(QString::number(perRow)));
}

void MonitorTest::trendFollowsUntilTheUserZoomsOrDrags_data() {
    QTest::addColumn<bool>("wheel");
    QTest::newRow("wheel") << true;
    QTest::newRow("drag") << false;
}

void MonitorTest::trendFollowsUntilTheUserZoomsOrDrags() {
    QFETCH(bool, wheel);
    FedMonitor f;
    app::TrendView& trend = f.monitor.trend();
    QCustomPlot& plot = trend.plot();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (int i = 0; i < 100; ++i)
        f.feed(Polled(f.sensor, start.addMSecs(i * kPeriodMs)));
    trend.redrawNow();
    const auto seconds = [](const QDateTime& t) { return double(t.toMSecsSinceEpoch()) / 1000; };
    QVERIFY(trend.following());
    // The newest point lies 99 × 50 = 4950 ms after the start, and the axis counts in seconds
    // since the epoch. Following puts the right edge exactly on that point.
    QCOMPARE(plot.xAxis->range().upper, seconds(start.addMSecs(99 * kPeriodMs)));
    QCOMPARE(plot.xAxis->range().size(), 600.0);  // the last 10 minutes

    // The plot reacts to wheel and drag only inside its axis rectangle, so both gestures start
    // from its middle.
    const QPoint centre = plot.axisRect()->rect().center();
    if (wheel) {
        // An angle of 120 is one notch of an ordinary wheel, turned forward, which zooms in.
        QWheelEvent event(centre, plot.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &event);
    } else {
        QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseMove(&plot, centre + QPoint(80, 0));
        QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, centre + QPoint(80, 0));
    }
    QVERIFY(!trend.following());
    const QCPRange moved = plot.xAxis->range();
    // Zooming in narrows the span of 600 s. Dragging to the right brings earlier times into view,
    // so there it is the right edge that drops.
    QVERIFY(wheel ? moved.size() < 600.0 : moved.upper < seconds(start.addMSecs(99 * kPeriodMs)));

    // New values do not move a range the user chose ...
    f.feed(Polled(f.sensor, start.addSecs(30)));
    trend.redrawNow();
    QCOMPARE(plot.xAxis->range().upper, moved.upper);
    // ... until the button follows the newest again.
    QTest::mouseClick(trend.findChild<QPushButton*>("trendFollow"), Qt::LeftButton);
    QVERIFY(trend.following());
    QCOMPARE(plot.xAxis->range().upper, seconds(start.addSecs(30)));
}

void MonitorTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // An empty out demands that nothing is printed on standard output, while an empty err means
    // that standard error is not checked.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<bool>("display");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "pmtest " PMTEST_VERSION << ""
                               << true;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--monitor"
                            << "" << true;
    QTest::newRow("a bad option") << QStringList{"--bogus"} << 2 << ""
                                  << "bogus" << true;
    QTest::newRow("a stray argument") << QStringList{"stray"} << 2 << ""
                                      << "stray" << true;
    QTest::newRow("a language the window does not speak")
        << QStringList{"--lang", "fr"} << 2 << ""
        << "--lang: 'fr' is not a language of the window (zh or en)" << true;
    QTest::newRow("--version without a display")
        << QStringList{"--version"} << 0 << "pmtest " PMTEST_VERSION << "" << false;
    QTest::newRow("--help without a display") << QStringList{"--help"} << 0 << "--monitor"
                                              << "" << false;
}

void MonitorTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(bool, display);
    QProcess pmtest;
    if (!display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The platform name goes as well as the two displays: with offscreen left in place a
        // QApplication could still be built. Without all three, the options have to be answered
        // before the program needs a display.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        pmtest.setProcessEnvironment(env);
    }
    pmtest.start(PMTEST_BINARY, arguments);
    QVERIFY(pmtest.waitForFinished(10000));
    // Asked before the exit code, which means nothing after a crash.
    QCOMPARE(pmtest.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pmtest.exitCode(), exitCode);
    const QString stdoutText = QString::fromUtf8(pmtest.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(pmtest.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdoutText.isEmpty() : stdoutText.contains(out),
             qPrintable(stdoutText));
    if (!err.isEmpty())
        QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
}

// A message about the record (here the file may grow no further, as on a full disk) holds
// nothing: with the window's own box still open, the window goes on polling and the sensor
// goes on hearing requests.
void MonitorTest::recordFailureBoxLeavesPollingGoing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.csv");
    pmsim::LineServer server(testing_support::StandardSensor(), {});
    QVERIFY(server.openPseudoTerminal());
    server.start();
    qputenv("PMTEST_PORTS", QByteArray::fromStdString(server.devicePath()));
    // Built directly rather than through the fixture, which collects messages instead of showing
    // them; here a real box has to open.
    app::MainWindow window;  // with its own message boxes
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.startRecording(path);
    QVERIFY(window.monitor().recorder().recording());
    const auto counter = [&window] {
        return window.findChild<QLabel*>("lblCounter")->text().toInt();
    };

    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // The limit is on the size of a file, so the room is counted from what the record already
    // holds. Only the soft limit is lowered; the hard one stays, which lets the process raise it
    // again without special rights.
    limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 600);  // a few rows
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // fails with an error instead, as on a full disk, so this must be in place before the limit is
    // set.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for the whole process, later tests included. The guard puts it and the
    // handler back even when a check below returns early.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);
    });

    // Watched from a timer, which runs inside a box's own event loop too, if it has one.
    struct Sample {
        // A negative count means that no sample has been taken; the watch uses it to tell waiting
        // for the box from watching the polling under it.
        int requests = -1;
        std::uint64_t heard = 0;
    };
    Sample atBox, later;
    bool openThroughout = false, done = false;
    QElapsedTimer sinceBox;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, &watch, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* b = qobject_cast<QMessageBox*>(w);
            if (b != nullptr && b->isVisible() && b->text().contains("无法写入记录文件"))
                box = b;
        }
        if (atBox.requests < 0) {
            if (box == nullptr)
                return;
            // The write has failed and the box is up, so the limit is lifted before it can touch
            // other files of the process.
            setrlimit(RLIMIT_FSIZE, &saved);
            atBox = {counter(), server.stats().requests};
            sinceBox.start();
            return;
        }
        later = {counter(), server.stats().requests};
        const bool rose = later.requests > atBox.requests + 5 && later.heard > atBox.heard + 5;
        // Goes on looking until both counts have risen by more than 5, about 300 ms of polling at
        // 50 ms, or 3 s have passed, or the box has gone.
        if (!rose && sinceBox.elapsed() < 3000 && box != nullptr)
            return;
        // False if the box vanished before the counts had risen, in which case they say nothing
        // about polling under an open box.
        openThroughout = box != nullptr;
        done = true;
        watch.stop();
        if (box != nullptr)
            box->done(QMessageBox::Ok);
    });
    watch.start();
    window.findChild<QLineEdit*>("txtTimerSet")->setText("50");
    QTest::mouseClick(window.findChild<QPushButton*>("cmdOneM"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QTest::mouseClick(window.findChild<QPushButton*>("cmdStopOnce"), Qt::LeftButton);
    QVERIFY(openThroughout);
    QVERIFY(!window.monitor().recorder().recording());
    // Two counts, as one alone could mislead: the label shows what the window believes it sent,
    // the server what arrived on the line.
    QVERIFY2(later.requests > atBox.requests + 5,
             qPrintable(QString("counter %1 -> %2").arg(atBox.requests).arg(later.requests)));
    QVERIFY2(later.heard > atBox.heard + 5,
             qPrintable(QString("heard %1 -> %2").arg(atBox.heard).arg(later.heard)));
}

// The monitor's data is kept from the window's start: opened after polling, it shows the
// exchanges, the trend and the statistics of the polling before.
void MonitorTest::openedLateShowsWhatCameBefore() {
    SimWindowFixture f(testing_support::StandardSensor());
    f.setText("txtTimerSet", "50");
    f.click("cmdOneM");
    QTRY_VERIFY(f.statistics().good() >= 6);
    f.click("cmdStopOnce");
    // Stopping leaves a request under way to finish. Only after that do the counts copied below
    // stay put for the comparison with the monitor.
    QTRY_VERIFY(!f.tracker().exchangeOpen());
    QVERIFY(!f.window->monitor().monitorMade());
    const int exchanges = static_cast<int>(f.statistics().requests());
    const std::size_t good = f.statistics().good();

    f.window->monitor().openMonitor();
    app::MonitorWindow& monitor = f.window->monitor().monitor();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    QAbstractItemModel* shown = monitor.log().table().model();
    QTRY_COMPARE(shown->rowCount(), exchanges);
    QCOMPARE(shown->index(0, app::ExchangeLogModel::Request).data().toString(),
             QString("01 03 00 00 00 04 44 09 00"));
    QCOMPARE(monitor.trend().model().pointCount(), good);
    monitor.trend().redrawNow();
    QCOMPARE(monitor.trend().visibleSummary()[0].count, good);
    // The reading passes through a float, and 12.3f widened to double is not the double 12.3, so
    // the expected value takes the same route.
    QCOMPARE(monitor.trend().visibleSummary()[0].mean, double(12.3f));
    monitor.tabs().setCurrentWidget(&monitor.statistics());
    QTRY_COMPARE(monitor.statistics().figure("requests"), QString::number(exchanges));
    QCOMPARE(monitor.statistics().figure("good"), QString::number(good));
}

// "保存图片…" that cannot write says where and why, as a message that holds nothing.
void MonitorTest::pictureSaveFailureIsANotice() {
    SimWindowFixture f;
    app::TrendView& trend = f.window->monitor().monitor().trend();
    const QString path = "/nonexistent/folder/trend.png";
    const QString failure = trend.savePng(path);
    // The reason is the system's, in the window's language (Qt's own catalogue translates it).
    QFile same(path);
    QVERIFY(!same.open(QIODevice::WriteOnly));
    QVERIFY2(failure.contains(path) && failure.contains(same.errorString()), qPrintable(failure));
    // savePng only returns the text. The signal is sent by hand to follow its way to a notice, and
    // the count of 1 also shows that savePng posted none itself.
    emit trend.saveFailed(failure);
    QCOMPARE(f.messages.notices.size(), 1u);
    QCOMPARE(f.messages.notices.front().text, failure);

    QTemporaryDir dir;
    // An empty result means success; the picture is then read back to see that a valid image was
    // written.
    QCOMPARE(trend.savePng(dir.filePath("trend.png")), QString());
    QVERIFY(!QImage(dir.filePath("trend.png")).isNull());
}

// Closing the main window with the monitor open ends the event loop, as the program's own
// loop runs it; the monitor closes with it and the port is let go.
void MonitorTest::closingTheMainWindowEndsTheProgram() {
    SimWindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->monitor().openMonitor();
    app::MonitorWindow& monitor = f.window->monitor().monitor();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    f.setText("txtTimerSet", "50");
    f.click("cmdOneM");
    QTRY_VERIFY(f.server.stats().requests > 2);
    const QString device = QString::fromStdString(f.server.devicePath());
    const int held = OpenFilesOf(device);  // the sensor's own and the window's
    QVERIFY(f.port().PortOpen());

    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Queued so that the window closes inside the loop started below. Closed beforehand, it could
    // not end a loop that was not yet running.
    QTimer::singleShot(0, f.window.get(), [&f] { f.window->close(); });
    // Should the loop not end by itself within 5 s, it is left with code 1, and the comparison
    // with 0 fails instead of the test hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // it did not end
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
    QVERIFY(!monitor.isVisible());
    QVERIFY(!f.port().PortOpen());
    // One fewer than before: the window has let go of the device while the simulated sensor keeps
    // its own handle.
    QCOMPARE(OpenFilesOf(device), held - 1);
    const std::uint64_t heard = f.server.stats().requests;
    // Four polling periods of 50 ms, time enough for a timer that was still running to be heard by
    // the sensor.
    QTest::qWait(200);
    QCOMPARE(f.server.stats().requests, heard);
}

void MonitorTest::besidePosition_data() {
    QTest::addColumn<QRect>("beside");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("position");
    // The screen is 1920 × 1080 in every row. Here the window ends at 100 + 600 = 700, and 700 +
    // 900 = 1600 still fits, so the right side is taken with the tops level.
    QTest::newRow("right of it") << QRect(100, 200, 600, 400) << QSize(900, 600)
                                 << QPoint(700, 200);
    // To the right it would end at 1600 + 900 = 2500, past the screen; to the left it starts at
    // 1000 - 900 = 100.
    QTest::newRow("left of it") << QRect(1000, 200, 600, 400) << QSize(900, 600)
                                << QPoint(100, 200);
    // Neither side has 900 free: 1260 + 900 is too far and 660 - 900 is negative. Below, 400 + 600
    // = 1000 stays within 1080.
    QTest::newRow("below it") << QRect(660, 0, 600, 400) << QSize(900, 600) << QPoint(660, 400);
    // The right side fits in width, but from 600 down it would end at 1200. It is raised to 1080 -
    // 600 = 480 rather than moved to another side.
    QTest::newRow("right, raised to end at the bottom")
        << QRect(100, 600, 600, 400) << QSize(900, 600) << QPoint(700, 480);
    // No side has room, so an overlap is accepted: the left edge goes to 1920 - 900 = 1020 and the
    // top stays level with the window's.
    QTest::newRow("nowhere: right as far as the screen allows")
        << QRect(660, 340, 600, 400) << QSize(900, 600) << QPoint(1020, 340);
    QTest::newRow("larger than the screen: its top left corner")
        << QRect(660, 340, 600, 400) << QSize(2000, 1200) << QPoint(0, 0);
}

void MonitorTest::besidePosition() {
    QFETCH(QRect, beside);
    QFETCH(QSize, frame);
    QFETCH(QPoint, position);
    QCOMPARE(app::BesidePosition(beside, frame, QRect(0, 0, 1920, 1080)), position);
}

void MonitorTest::opensBesideTheMainWindowAndKeepsItsPlace_data() {
    QTest::addColumn<bool>("mainAtTheLeft");
    QTest::newRow("room to the right") << true;
    QTest::newRow("room to the left only") << false;
}

// The first time in a run, without a place remembered from before, the monitor opens beside
// the main window, on the screen; moved, closed and opened again it comes back where it was.
void MonitorTest::opensBesideTheMainWindowAndKeepsItsPlace() {
    QFETCH(bool, mainAtTheLeft);
    // Tests before this one, and the first row of this one, may have left a place in the shared
    // settings. It must be gone before the window is made for the opening to count as a first one.
    app::MonitorSettings().remove("monitor/geometry");
    SimWindowFixture f;
    const QRect available = f.window->screen()->availableGeometry();
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const QRect mainFrame = f.window->frameGeometry();
    // QRect::right() is the last column inside, one less than left plus width, hence the + 1: on a
    // screen 1920 wide starting at 0 the window's left edge becomes 1920 less its width.
    f.window->move(mainAtTheLeft ? available.left() : available.right() + 1 - mainFrame.width(),
                   available.top() + 50);
    // A window manager may carry out the move later, so the frame is read again only once it has
    // left its first place.
    QTRY_VERIFY(f.window->frameGeometry().topLeft() != mainFrame.topLeft());
    const QRect main = f.window->frameGeometry();

    f.window->monitor().openMonitor();
    app::MonitorWindow& monitor = f.window->monitor().monitor();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    const QRect opened = monitor.frameGeometry();
    const QSize size = monitor.size();
    QVERIFY2(available.contains(opened), qPrintable(QString("%1,%2 %3x%4")
                                                        .arg(opened.x())
                                                        .arg(opened.y())
                                                        .arg(opened.width())
                                                        .arg(opened.height())));
    QVERIFY(!opened.intersects(main));
    QVERIFY(mainAtTheLeft ? opened.left() > main.right() : opened.right() < main.left());
    QCOMPARE(opened.top(), main.top());

    // Moved further away from the main window, right or left as the row has it, and down a little,
    // so the new place differs in both directions from the one chosen at the first opening.
    const QPoint moved = opened.topLeft() + QPoint(mainAtTheLeft ? 40 : -40, 30);
    monitor.move(moved);
    QTRY_COMPARE(monitor.frameGeometry().topLeft(), moved);
    monitor.close();
    QTRY_VERIFY(!monitor.isVisible());
    f.window->monitor().openMonitor();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    QCOMPARE(monitor.frameGeometry().topLeft(), moved);
    QCOMPARE(monitor.size(), size);
}

// The trend's figures and the record's state fill in and grow; the window keeps its width.
void MonitorTest::widthStaysAsFiguresFillIn() {
    FedMonitor f;
    const int width = f.monitor.width();
    QTemporaryDir dir;
    // A file name of 124 characters, to tempt the label with the record's state into growing; it
    // stays within the 255 that common file systems allow.
    QVERIFY(f.host.recorder().start(dir.filePath(QString(120, 'a') + ".csv")));
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (int i = 0; i < 200; ++i) {
        // Multiples with a remainder give values that jump about and differ in their number of
        // digits, from 0 up to four, so the summary's text keeps changing length.
        f.sensor.setMeasurements(
            {static_cast<std::uint16_t>(i * 37 % 10000), static_cast<std::uint16_t>(i * 53 % 10000),
             static_cast<std::uint16_t>(i * 7 % 1000), static_cast<std::uint16_t>(i * 11 % 1000)});
        f.feed(Polled(f.sensor, start.addMSecs(i * kPeriodMs)));
    }
    f.monitor.trend().redrawNow();
    QTest::qWait(300);  // the record's state is shown a few times a second
    QVERIFY(f.monitor.findChild<QLabel*>("recordState")->text().contains("已写 200 行"));
    QVERIFY(f.monitor.findChild<QLabel*>("trendSummary")->text().contains("平均"));
    QCOMPARE(f.monitor.width(), width);
    // Ends the recording while the folder still exists, since dir is destroyed before the monitor
    // and its recorder.
    f.host.recorder().stop();
}

// A screen with room for the monitor beside the main window (the offscreen platform's own is
// 800 × 600), unless the tests run on a display of their own.
int main(int argc, char* argv[]) {
    // Declared ahead of the application and so destroyed after it; the file is there for the whole
    // run and removed at the end.
    QTemporaryFile screens(QDir::temp().filePath("monitor_test-XXXXXX.json"));
    // On another platform the right side of && is not reached, so no file is created and the real
    // screens are used.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // The platform plugin opens the file by name, so the text has to be out of the buffer
        // before the application is built.
        screens.flush();
        // Read when QApplication is constructed, so it has to be set before that; afterwards it
        // would change nothing in this process.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    MonitorTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "monitor_test.moc"

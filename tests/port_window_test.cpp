// The ports as the window shows them, over real device nodes: why a port will not open (a
// missing path, a node this user may not use, another program's plain open(), a hang-up),
// the port list's descriptions following hot-plugging with stable numbers, reconnecting after
// a replug under a folder standing in for /dev/serial/by-id, and "查找传感器…".
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>

#include "app/auto_reconnect.h"
#include "app/monitor/exchange_log_view.h"
#include "app/monitor/monitor_host.h"
#include "app/monitor/monitor_window.h"
#include "app/port_list_delegate.h"
#include "app/scan_dialog.h"
#include "exchange/exchange_tracker.h"
#include "form/poll_timer.h"
#include "support/by_id_folder.h"
#include "support/pty_peer.h"
#include "support/sim_window_fixture.h"
#include "support/standard_sensor.h"
#include "support/window_access.h"

using testing_support::ById;
using testing_support::ByIdFolder;
using testing_support::PtyPeer;
using testing_support::WindowAccess;

namespace {

constexpr char kWindowProbe[] = "--open-in-the-window";
constexpr uid_t kNobody = 65534;
const QString kOpenButtonText = QStringLiteral("串口已打开或被占用！");
const QString kRequestText = QStringLiteral("打开串口出错，请确定串口是否已被占用");

// Another program with the device open as `cat` or a script has it: a plain open().
class PlainHolder {
  public:
    explicit PlainHolder(const QString& device) {
        process_.setStandardInputFile(device);
        process_.start(QStringLiteral("sleep"), {QStringLiteral("infinity")});
        if (!process_.waitForStarted())
            qFatal("cannot start a holder of %s", qPrintable(device));
    }
    ~PlainHolder() {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

  private:
    QProcess process_;
};

// The window's menu as a right-click on its background opens it.
QMenu* OpenMenu(QWidget& window) {
    const QPoint pos(3, window.height() - 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, window.mapToGlobal(pos));
    QApplication::sendEvent(&window, &event);
    return window.findChild<QMenu*>(QStringLiteral("mainContextMenu"));
}

void TriggerMenuEntry(QWidget& window, const char* name) {
    QMenu* menu = OpenMenu(window);
    if (!menu)
        qFatal("no menu");
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
    if (!action)
        qFatal("no menu entry %s", name);
    action->trigger();
    menu->close();
}

// Every entry the window's exchange tracker finishes: exchanges and line events.
struct Entries {
    explicit Entries(exchange::ExchangeTracker& tracker) {
        QObject::connect(&tracker, &exchange::ExchangeTracker::finished,
                         [this](const exchange::Exchange& e) { all.push_back(e); });
    }
    // The text of the first line event of this kind.
    QString text(exchange::EntryKind kind) const {
        const auto e =
            std::find_if(all.begin(), all.end(), [kind](const auto& x) { return x.kind == kind; });
        return e == all.end() ? QString() : e->eventText;
    }
    int count(exchange::EntryKind kind) const {
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [kind](const auto& e) { return e.kind == kind; }));
    }
    std::vector<exchange::Exchange> all;
};

// The window in this program as another user: presses "打开串口" and prints the message.
int OpenInTheWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    qputenv("PMTEST_PORTS", argv[2]);
    WindowAccess w;
    w.createWindow();
    w.click("cmdCom");
    for (const form::Message& m : w.messages.shown)
        std::printf("message=%s\n", m.text.toUtf8().replace('\n', "\\n").constData());
    return 0;
}

}  // namespace

class PortWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

  private slots:
    void initTestCase() {
        // The window's remembered choices go to a folder of this run.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_.path());
    }
    void cleanup() { qunsetenv("PMTEST_PORTS"); }

    // Each message keeps its own text and gives the reason, with the device, below it.
    void reasonsInTheMessages_data() {
        QTest::addColumn<QString>("line");     // missing, held, hung up, not serial
        QTest::addColumn<QString>("control");  // the button pressed
        QTest::addColumn<QString>("message");  // %1 the device, %2 the holder's process id
        const QString missing = QStringLiteral("设备 %1 不存在");
        const QString held = QStringLiteral("%1 正被其他程序占用：sleep（进程号 %2）");
        QTest::newRow("missing path, 打开串口") << "missing"
                                                << "cmdCom" << kOpenButtonText + '\n' + missing;
        QTest::newRow("missing path, 单次") << "missing"
                                            << "comDoOnce" << kRequestText + '\n' + missing;
        QTest::newRow("held by a plain open, 打开串口")
            << "held"
            << "cmdCom" << kOpenButtonText + '\n' + held;
        QTest::newRow("held by a plain open, 单次") << "held"
                                                    << "comDoOnce" << kRequestText + '\n' + held;
        QTest::newRow("hung up, 单次")
            << "hung up"
            << "comDoOnce" << kRequestText + QStringLiteral("\n%1 线路已挂断（适配器被拔出）");
        // Every process has /dev/null open: no holders, it is no serial line.
        QTest::newRow("not a serial port, 打开串口")
            << "not serial"
            << "cmdCom" << kOpenButtonText + QStringLiteral("\n%1 不是串口");
    }

    void reasonsInTheMessages() {
        QFETCH(QString, line);
        QFETCH(QString, control);
        QFETCH(QString, message);
        QTemporaryDir dir;
        PtyPeer peer;
        const QString device = line == "missing"      ? dir.filePath("ttyUSB9")
                               : line == "not serial" ? QStringLiteral("/dev/null")
                                                      : peer.devicePath();
        std::unique_ptr<PlainHolder> holder;
        if (line == "held")
            holder = std::make_unique<PlainHolder>(device);
        qputenv("PMTEST_PORTS", device.toLocal8Bit());
        WindowAccess w;
        w.createWindow();
        QCOMPARE(w.port().PortOpen(), line == "hung up");  // start-up reports nothing
        QVERIFY(w.messages.shown.empty());
        if (line == "hung up") {
            Entries entries(w.window->monitor().tracker());
            peer.hangUp();
            QTRY_COMPARE(entries.count(exchange::EntryKind::HangUp), 1);
            QCOMPARE(w.text("lblErrCounter"), QStringLiteral("0"));  // a hang-up is no reply
            QVERIFY(!w.port().PortOpen());
        }
        w.click(qPrintable(control));
        QCOMPARE(w.messages.texts(),
                 QStringList{message.arg(device).arg(holder ? holder->pid() : 0)});
        QCOMPARE(w.front(), form::StatusImage::imgNotConnected);
    }

    // A node of group dialout, as a user outside it meets it: the window run as user 65534.
    void permissionDeniedNamesTheFix() {
        if (getuid() != 0)
            QSKIP("making a device node and dropping to another user needs root; run as root");
        const group* dialout = getgrnam("dialout");
        if (!dialout)
            QSKIP("no group dialout here");
        PtyPeer peer;
        QTemporaryDir dir;
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        struct stat st {};
        QVERIFY(stat(QFile::encodeName(peer.devicePath()).constData(), &st) == 0);
        const QString device = dir.filePath("ttyUSB0");
        const QByteArray path = QFile::encodeName(device);
        QVERIFY(mknod(path.constData(), S_IFCHR | 0660, st.st_rdev) == 0);
        QVERIFY(chown(path.constData(), 0, dialout->gr_gid) == 0);
        QVERIFY(chmod(path.constData(), 0660) == 0);

        QProcess child;
        child.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(3);
        });
        child.start(QCoreApplication::applicationFilePath(), {kWindowProbe, device});
        QVERIFY(child.waitForFinished(30000));
        if (child.exitCode() == 3 || child.exitStatus() != QProcess::NormalExit)
            QSKIP("the test program cannot run as user 65534 (its folder not open to others?)");
        QStringList shown;
        for (const QByteArray& row : child.readAllStandardOutput().split('\n'))
            if (row.startsWith("message="))
                shown << QString::fromUtf8(row.mid(8)).replace("\\n", "\n");
        QCOMPARE(shown, QStringList{kOpenButtonText + "\n没有权限打开 " + device +
                                    "，请把用户加入 dialout 组：sudo adduser $USER dialout，"
                                    "然后重新登录"});
    }

    // The list tells each entry's device and adapter, follows adapters plugged in and out
    // without a restart, and a replugged adapter keeps its number.
    void portListFollowsTheAdapters() {
        QTemporaryDir dir;
        ByIdFolder byId(dir.path());
        PtyPeer* a = &byId.plug(ById("A10K3XYZ"));
        WindowAccess w;
        w.createWindow();
        QComboBox* combo = w.get<QComboBox>("Combo1");
        const int comboWidth = combo->width();
        const auto tip = [combo](int i) { return combo->itemData(i, Qt::ToolTipRole).toString(); };
        const QString aText = QStringLiteral(" · FTDI FT232R USB UART · 序列号 A10K3XYZ");
        QTRY_COMPARE(tip(0), a->devicePath() + aText);
        QCOMPARE(tip(24), QStringLiteral("无设备"));
        QVERIFY(w.port().PortOpen());
        QCOMPARE(w.port().identity(), "by-id:" + ById("A10K3XYZ"));

        // Hot-plugged: a second adapter shows up without the list being opened, after the
        // ports known at start.
        const int bIndex = static_cast<int>(w.port().directory().ports().size());
        PtyPeer& b = byId.plug(ById("B2"));
        const QString bText = b.devicePath() + " · FTDI FT232R USB UART · 序列号 B2";
        QTRY_COMPARE(tip(bIndex), bText);

        // The drop-down shows every entry with its device in full; the entries and the
        // closed list stay as they were.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QTRY_VERIFY(view->isVisible());
        for (int i = 0; i < combo->count(); ++i) {
            QCOMPARE(combo->itemText(i), QStringLiteral("COM%1").arg(i + 1));
            const QString shown = app::PortListDelegate::shownText(combo->model()->index(i, 0));
            QVERIFY2(shown.startsWith(combo->itemText(i)) && shown.endsWith(tip(i)),
                     qPrintable(shown));
            QVERIFY2(view->viewport()->width() > view->fontMetrics().horizontalAdvance(shown),
                     qPrintable(shown));
        }
        combo->hidePopup();
        QCOMPARE(combo->width(), comboWidth);

        // A unplugged and back under another name: still COM1, and opened there.
        byId.unplug(ById("A10K3XYZ"));
        QTRY_VERIFY(tip(0).endsWith(" · 已拔出"));
        a = &byId.plug(ById("A10K3XYZ"));
        QTRY_COMPARE(tip(0), a->devicePath() + aText);
        QCOMPARE(tip(bIndex), bText);
        w.pick("Combo1", 0);
        QVERIFY(w.port().PortOpen());
        QCOMPARE(w.port().devicePath(), a->devicePath());
        w.click("comDoOnce");
        QCOMPARE(a->read(9).size(), 9);
    }

    void autoReconnectIsOffByDefaultAndRemembered() {
        QFile::remove(config_.filePath("pmtest/pmtest.ini"));
        testing_support::SimWindowFixture f;
        QVERIFY(!f.window->autoReconnect().enabled());
        TriggerMenuEntry(*f.window, "actionAutoReconnect");
        QVERIFY(f.window->autoReconnect().enabled());
        QMenu* menu = OpenMenu(*f.window);
        QAction* entry = menu->findChild<QAction*>("actionAutoReconnect");
        QVERIFY(entry->isCheckable() && entry->isChecked());
        menu->close();
        f.window.reset();
        f.createWindow();  // the next start
        QVERIFY(f.window->autoReconnect().enabled());
        TriggerMenuEntry(*f.window, "actionAutoReconnect");
        f.window.reset();
        f.createWindow();
        QVERIFY(!f.window->autoReconnect().enabled());
    }

    // The simulated sensor as an adapter under a by-id name: it hangs up after thirty
    // replies and comes back on a new pseudo-terminal while the window polls. Each line hangs
    // up after as many, so the test stops polling with some twenty-seven replies' time to
    // spare: a loaded machine that holds the test up for a second still sees one hang-up.
    void pollingAfterAHangUp_data() {
        QTest::addColumn<bool>("autoReconnect");
        QTest::addColumn<bool>("named");  // named by PMTEST_PORTS instead of a by-id name
        QTest::newRow("auto-reconnect on: reopened, polling goes on") << true << false;
        QTest::newRow("auto-reconnect on, a port named by its path") << true << true;
        QTest::newRow("auto-reconnect off: closed until the user chooses the port")
            << false << false;
    }

    void pollingAfterAHangUp() {
        QFETCH(bool, autoReconnect);
        QFETCH(bool, named);
        QTemporaryDir dir;
        ByIdFolder byId(dir.filePath("by-id"));
        QVERIFY(QDir().mkpath(dir.filePath("by-id")));
        const QString link = named ? dir.filePath("sensor") : byId.link(ById("SIM1"));
        if (named)
            qputenv("PMTEST_PORTS", link.toLocal8Bit());
        // A port named by its path opens there; an adapter where its by-id name points.
        const auto device = [&] { return named ? link : QFileInfo(link).canonicalFilePath(); };
        QProcess sim;
        sim.start(QStringLiteral(PMSIM_PATH),
                  {"--link", link, "--instant", "--hang-up-after", "30", "--replug-after", "1000"});
        while (!QFileInfo::exists(link) && sim.waitForReadyRead(10000))
            sim.readAll();
        QVERIFY2(QFileInfo::exists(link), "the simulator made no link");
        const QString firstDevice = device();

        WindowAccess w;
        w.createWindow();
        QVERIFY(w.port().PortOpen());
        QCOMPARE(w.port().devicePath(), firstDevice);
        const QString identity = w.port().identity();
        if (w.window->autoReconnect().enabled() != autoReconnect)
            TriggerMenuEntry(*w.window, "actionAutoReconnect");
        QCOMPARE(w.window->autoReconnect().enabled(), autoReconnect);
        const QString csv = dir.filePath("record.csv");
        QVERIFY(w.window->monitor().recorder().start(csv));
        Entries entries(w.window->monitor().tracker());
        app::ExchangeLogModel& table = w.window->monitor().monitor().log().model();

        w.setText("txtTimerSet", "50");
        w.click("cmdOneM");
        QTRY_COMPARE_WITH_TIMEOUT(entries.count(exchange::EntryKind::HangUp), 1, 10000);
        QVERIFY(!w.port().PortOpen());
        QCOMPARE(entries.text(exchange::EntryKind::HangUp),
                 firstDevice + QStringLiteral(" 线路已挂断（适配器被拔出）"));
        const int repliesBefore = w.text("lblErrCounter").toInt();

        if (autoReconnect) {
            QCOMPARE(w.front(), form::StatusImage::imgNotConnected);  // seen at once
            QTRY_COMPARE_WITH_TIMEOUT(entries.count(exchange::EntryKind::Reconnected), 1, 10000);
            QVERIFY(w.port().PortOpen());
            QCOMPARE(w.port().devicePath(), device());
            QCOMPARE(w.port().identity(), identity);
            QCOMPARE(w.port().Settings(), QStringLiteral("9600,N,8,1"));
            QCOMPARE(w.state().CommNum, 1);
            QCOMPARE(entries.text(exchange::EntryKind::Reconnected),
                     "COM1 已重新连接：" + w.port().devicePath());
            // No box held polling up: it goes on by itself, and the replies come again.
            QVERIFY2(w.messages.shown.empty(), qPrintable(w.messages.texts().join('|')));
            QTRY_VERIFY_WITH_TIMEOUT(w.text("lblErrCounter").toInt() >= repliesBefore + 3, 10000);
            QVERIFY(w.state().PortReady);
            QTRY_COMPARE(w.front(), form::StatusImage::imgConnected);  // replies again
        } else {
            // The window sees the adapter go and come back (its list says so), and the port
            // stays closed; the next tick said why, once.
            QComboBox* combo = w.get<QComboBox>("Combo1");
            const auto tip = [combo] { return combo->itemData(0, Qt::ToolTipRole).toString(); };
            QTRY_VERIFY_WITH_TIMEOUT(tip().endsWith(" · 已拔出"), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!tip().endsWith(" · 已拔出"), 10000);
            QVERIFY(tip().startsWith(QFileInfo(link).canonicalFilePath() + " · "));
            QVERIFY(!w.port().PortOpen());
            QCOMPARE(entries.count(exchange::EntryKind::Reconnected), 0);
            QCOMPARE(w.messages.texts(), QStringList{kRequestText + '\n' + firstDevice +
                                                     " 线路已挂断（适配器被拔出）"});
            QVERIFY(!w.state().PortReady);
            w.pick("Combo1", 0);  // the same number names the adapter where it is now
            QVERIFY(w.port().PortOpen());
            QCOMPARE(w.port().devicePath(), QFileInfo(link).canonicalFilePath());
            QTRY_VERIFY_WITH_TIMEOUT(w.text("lblErrCounter").toInt() >= repliesBefore + 3, 10000);
        }
        w.click("cmdStopOnce");
        QTRY_VERIFY(!w.tracker().exchangeOpen());
        w.window->monitor().recorder().stop();

        // The counters agree with the monitor's statistics, which restarted with them: a
        // request counted is a request written, and each answered one raised one event; the
        // hang-up and the reconnection are neither.
        const exchange::Statistics& stats = w.window->monitor().statistics();
        qInfo("counters %s/%s, statistics %lld requests, %lld good, %lld no reply",
              qPrintable(w.text("lblErrCounter")), qPrintable(w.text("lblCounter")),
              static_cast<long long>(stats.requests()), static_cast<long long>(stats.good()),
              static_cast<long long>(stats.count(modbus::Verdict::NoReply)));
        QCOMPARE(w.text("lblCounter").toLongLong() - 1, stats.requests());
        QCOMPARE(w.text("lblErrCounter").toLongLong() - 1, stats.good());

        // The record and the monitor's table show the gap: the hang-up, then (when reopened
        // by itself) the reconnection.
        const QStringList expected =
            autoReconnect ? QStringList{"hang-up", "reconnected"} : QStringList{"hang-up"};
        table.flush();
        QStringList rows;
        for (int r = 0; r < table.rowCount(); ++r) {
            const auto look = static_cast<app::RowLook>(
                table.index(r, 0).data(app::ExchangeLogModel::kLookRole).toInt());
            if (look == app::RowLook::HangUp || look == app::RowLook::Reconnected)
                rows << (look == app::RowLook::HangUp ? "hang-up" : "reconnected");
        }
        QCOMPARE(rows, expected);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList events;
        for (const QByteArray& row : file.readAll().split('\n')) {
            if (row.contains(",hang-up,"))
                events << "hang-up";
            if (row.contains(",reconnected,"))
                events << "reconnected";
        }
        QCOMPARE(events, expected);
        sim.terminate();
        sim.waitForFinished();
    }

    // "查找传感器…" against a sensor at 17 that hears only 4800 baud: the form's port is
    // closed and polling paused while the dialog scans, and reopened through the port
    // handler afterwards, at the rate found when it was applied.
    void findSensorsFromTheMenu_data() {
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("rate");
        QTest::newRow("applied") << true << "17"
                                 << "4800";
        QTest::newRow("closed without applying") << false << "1"
                                                 << "9600";
    }

    void findSensorsFromTheMenu() {
        QFETCH(bool, apply);
        QFETCH(QString, station);
        QFETCH(QString, rate);
        pmsim::SensorConfig sensor = testing_support::StandardSensor();
        sensor.address = 17;
        pmsim::LineConfig line;
        line.baud = 4800;
        line.strictBaud = true;
        testing_support::SimWindowFixture f(sensor, line);
        QVERIFY(f.port().PortOpen());
        f.setText("txtTimerSet", "1000");
        f.click("cmdOneM");
        QVERIFY(f.window->Timer2().ticking());

        TriggerMenuEntry(*f.window, "actionFindSensors");
        auto* dialog = f.window->findChild<app::ScanDialog*>("scanDialog");
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->scanning());
        QVERIFY(!f.port().PortOpen());
        QVERIFY(!f.window->Timer2().ticking());
        QSignalSpy finished(dialog, &app::ScanDialog::scanFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(dialog->findsList()->count(), 1);
        QCOMPARE(dialog->findsList()->item(0)->text(),
                 QStringLiteral("地址 17，4800 bps，PM2.5 12.3，PM10 20，温度 27，湿度 60"));
        QVERIFY(!f.port().PortOpen());

        if (apply)
            dialog->applyButton()->click();
        else
            dialog->cancelButton()->click();  // "关闭" once the scan has ended
        QTRY_VERIFY(f.window->findChild<app::ScanDialog*>("scanDialog") == nullptr);
        QCOMPARE(f.text("txtStationID"), station);
        QCOMPARE(f.get<QComboBox>("Combo2")->currentText(), rate);
        QVERIFY(f.port().PortOpen());
        QCOMPARE(f.port().Settings(), rate + ",N,8,1");
        QCOMPARE(f.state().CommRate, rate.toInt());
        QVERIFY(f.state().PortReady);
        QVERIFY(f.window->Timer2().ticking());
        QVERIFY(f.messages.shown.empty());
        if (apply) {
            // The found sensor answers the form at its address and rate.
            f.click("cmdStopOnce");
            f.setText("txtValue_0", "0");
            f.click("comDoOnce");
            QTRY_COMPARE(f.text("txtValue_0"), QStringLiteral("12.3"));
        }
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], kWindowProbe) == 0)
        return OpenInTheWindow(argc, argv);
    QApplication app(argc, argv);
    PortWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "port_window_test.moc"

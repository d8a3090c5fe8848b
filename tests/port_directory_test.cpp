// Port numbers that stay with an adapter, over a folder standing in for /dev/serial/by-id
// whose links point at real pseudo-terminals; the descriptions the port list shows; and the
// watch that tells when adapters come and go.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "serial/port_directory.h"
#include "serial/port_watcher.h"
#include "serial/serial_port.h"
#include "support/by_id_folder.h"
#include "support/pty_peer.h"
#include "words/port_words.h"

using serial::PortEntry;
using serial::SerialPort;
using testing_support::ById;
using testing_support::ByIdFolder;
using testing_support::PtyPeer;

namespace {

// Plugs and unplugs made-up adapters and checks that an adapter's COM number stays with its
// identity, "by-id:" and the link's name, while its device changes. The number is the place in the
// list from ports() counted from 1, which NumberOf looks up, with 0 for an identity not listed. An
// unplugged adapter keeps its place with present false, though find() no longer returns it. The
// order is remembered by the directory object, so a test keeps one directory, or one SerialPort
// that has it, through its steps. PortWatcher signals that something changed; the directory is
// then asked again.
int NumberOf(const QList<PortEntry>& ports, const QString& identity) {
    for (qsizetype i = 0; i < ports.size(); ++i)
        if (ports[i].identity == identity)
            return static_cast<int>(i + 1);
    return 0;
}

}  // namespace

class PortDirectoryTest : public QObject {
    Q_OBJECT

  private slots:
    // Steps: "plug X" (a new pseudo-terminal under the link), "unplug X".
    void numbersStayWithTheAdapter_data() {
        // A and B are plugged before the first step. A "plug" for a name already plugged moves its
        // link to a new pseudo-terminal, and C is known only from its own step on.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("moved to another pty") << QStringList{"plug A"};
        QTest::newRow("unplugged and back on another pty") << QStringList{"unplug A", "plug A"};
        QTest::newRow("unplugged, a new adapter, then back")
            << QStringList{"unplug A", "plug C", "plug A"};
        QTest::newRow("both moved, their names now in the other order")
            << QStringList{"plug B", "plug A"};
        QTest::newRow("both unplugged, back in the other order")
            << QStringList{"unplug A", "unplug B", "plug B", "plug A"};
    }

    void numbersStayWithTheAdapter() {
        QFETCH(QStringList, steps);
        QTemporaryDir dir;
        ByIdFolder byId(dir.path());
        std::map<QString, QString> target;  // serial number -> device, empty when unplugged
        target["A"] = byId.plug(ById("A")).devicePath();
        target["B"] = byId.plug(ById("B")).devicePath();

        SerialPort port;
        QList<PortEntry> ports = port.directory().ports();
        // First seen: adapters first, in the natural order of their devices.
        const bool aFirst = serial::NaturalLess(target["A"], target["B"]);
        // With A on /dev/pts/9 and B on /dev/pts/10, say, natural order makes A number 1, where
        // comparing plain text would put 10 first.
        QCOMPARE(NumberOf(ports, "by-id:" + ById("A")), aFirst ? 1 : 2);
        QCOMPARE(NumberOf(ports, "by-id:" + ById("B")), aFirst ? 2 : 1);
        std::map<QString, int> number{{"A", aFirst ? 1 : 2}, {"B", aFirst ? 2 : 1}};

        for (const QString& step : steps) {
            const QString serialNumber = step.section(' ', 1);
            // Taken before the list is read again: the entries known so far, so with two of them a
            // newcomer gets number 3.
            const qsizetype before = ports.size();
            if (step.startsWith("plug"))
                target[serialNumber] = byId.plug(ById(serialNumber)).devicePath();
            else {
                byId.unplug(ById(serialNumber));
                target[serialNumber].clear();
            }
            ports = port.directory().ports();
            if (!number.count(serialNumber))
                number[serialNumber] = static_cast<int>(before + 1);  // a newcomer: at the end
            // Looks at all adapters seen so far after each step, since a move of one must not
            // shift the number of another.
            for (const auto& [name, com] : number) {
                const QString identity = "by-id:" + ById(name);
                QCOMPARE(NumberOf(ports, identity), com);
                const PortEntry& e = ports[com - 1];
                QCOMPARE(e.present, !target[name].isEmpty());
                if (e.present)
                    QCOMPARE(e.path, target[name]);
                QCOMPARE(port.directory().find(identity).has_value(), e.present);
            }
        }

        // The control opens the number's adapter where it is now; an unplugged one fails
        // as missing, however the kernel has reused its old name.
        for (const auto& [name, com] : number) {
            // Choosing the number of an unplugged adapter succeeds; only opening it fails.
            QVERIFY(port.setCommPort(com));
            QCOMPARE(port.setPortOpen(true), !target[name].isEmpty());
            if (target[name].isEmpty()) {
                QCOMPARE(port.failure().kind, serial::FailureKind::Missing);
                continue;
            }
            QCOMPARE(port.devicePath(), target[name]);
            QCOMPARE(port.identity(), "by-id:" + ById(name));
            // The number itself is sent, so the byte arriving at the peer tells which adapter was
            // opened: 2 must come out at number 2's device.
            const std::uint8_t byte = static_cast<std::uint8_t>(com);
            QVERIFY(port.Output(std::span(&byte, 1)));
            QCOMPARE(byId.peerAt(target[name]).read(1), QByteArray(1, static_cast<char>(byte)));
            port.setPortOpen(false);
        }
    }

    void namedPortsComeFirst() {
        QTemporaryDir dir;
        ByIdFolder byId(dir.path());
        const QString adapter = byId.plug(ById("A")).devicePath();
        // A colon separates the paths. /tmp/sensor is listed because it is named, without the test
        // putting a device there, and keeps the first place.
        qputenv("PMTEST_PORTS", "/tmp/sensor:" + adapter.toLocal8Bit());
        serial::PortDirectory directory;
        const QList<PortEntry> ports = directory.ports();
        QVERIFY(ports.size() >= 2);
        QCOMPARE(ports[0].path, "/tmp/sensor");
        QCOMPARE(ports[1].path, adapter);
        // Named already: the adapter is not listed a second time.
        QCOMPARE(std::count_if(ports.begin(), ports.end(),
                               [&](const PortEntry& e) { return e.path == adapter; }),
                 1);
        qunsetenv("PMTEST_PORTS");
    }

    void descriptions_data() {
        QTest::addColumn<QString>("byIdName");
        QTest::addColumn<QString>("text");
        // Pseudo-terminals have no USB device in sysfs, so the text comes from the name.
        QTest::newRow("FTDI with serial number") << "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"
                                                 << "%1 · FTDI FT232R USB UART · 序列号 A10K3XYZ";
        // The final word Serial stays in the description here, while 0001 in the next row is taken
        // as a serial number.
        QTest::newRow("CH340 without serial number") << "usb-1a86_USB_Serial-if00-port0"
                                                     << "%1 · 1a86 USB Serial";
        QTest::newRow("CP2102, numeric serial number")
            << "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0"
            << "%1 · Silicon Labs CP2102 USB to UART Bridge Controller · 序列号 0001";
        QTest::newRow("ACM device, no port suffix")
            << "usb-Arduino__www.arduino.cc__0043_75735303731351F0A1B1-if00"
            << "%1 · Arduino www.arduino.cc 0043 · 序列号 75735303731351F0A1B1";
    }

    void descriptions() {
        QFETCH(QString, byIdName);
        QFETCH(QString, text);
        QTemporaryDir dir;
        ByIdFolder byId(dir.path());
        // Kept from the time of plugging, because the pseudo-terminal's name is known only at run
        // time and fills %1 in the expected text.
        const QString device = byId.plug(byIdName).devicePath();
        serial::PortDirectory directory;
        QCOMPARE(words::DescribePort(directory.deviceForPort(1), words::Wording::Source),
                 text.arg(device));
        // The same directory must still know port 1 after this, now with the unplugged mark at the
        // end of its text; a port without an entry, nullopt, gives other words.
        byId.unplug(byIdName);
        QVERIFY(words::DescribePort(directory.deviceForPort(1), words::Wording::Source)
                    .endsWith(" · 已拔出"));
        QCOMPARE(words::DescribePort(std::nullopt, words::Wording::Source), "无设备");
    }

    void watcherTellsWhenAdaptersComeAndGo_data() {
        QTest::addColumn<QString>("folder");  // below the temporary folder
        QTest::addColumn<bool>("linkedBefore");
        QTest::addColumn<QString>("change");  // plug or unplug
        QTest::newRow("a link appears") << "by-id" << false << "plug";
        QTest::newRow("the folder appears with the first link")
            << "serial/by-id" << false << "plug";
        QTest::newRow("a link moves to another pty") << "by-id" << true << "plug";
        QTest::newRow("the last link goes") << "by-id" << true << "unplug";
    }

    void watcherTellsWhenAdaptersComeAndGo() {
        QFETCH(QString, folder);
        QFETCH(bool, linkedBefore);
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(folder);
        // The deeper folder is left out, so that the watcher has to start at the nearest folder
        // that exists, here dir.path(), and move down once serial/by-id appears.
        if (folder == "by-id")
            QVERIFY(QDir().mkpath(path));
        ByIdFolder byId(path);
        if (linkedBefore)
            byId.plug(ById("A")).devicePath();

        serial::PortWatcher watcher;
        serial::PortDirectory directory;
        directory.ports();
        QCOMPARE(watcher.watchedPath(), QFileInfo::exists(path) ? path : dir.path());
        QSignalSpy changed(&watcher, &serial::PortWatcher::portsChanged);
        QString device;
        if (change == "plug")
            device = byId.plug(ById("A")).devicePath();
        else
            byId.unplug(ById("A"));
        // Runs the event loop until the signal comes. The change above is complete by then, folder
        // and link, so one signal is enough for the checks after it.
        QVERIFY(changed.wait());
        QCOMPARE(watcher.watchedPath(), path);
        const std::optional<PortEntry> a = directory.find("by-id:" + ById("A"));
        QCOMPARE(a.has_value(), change == "plug");
        if (a)
            QCOMPARE(a->path, device);
    }

    // The simulator's line under a by-id name hangs up after two replies and comes back on
    // a new pseudo-terminal: the control finds it by its identity and reopens it as COM1.
    void theSameAdapterComesBackAfterAHangUp() {
        QTemporaryDir dir;
        ByIdFolder byId(dir.path());
        const QString link = dir.filePath(ById("SIM1"));
        QProcess sim;
        sim.start(QStringLiteral(PMSIM_PATH),
                  {"--link", link, "--instant", "--hang-up-after", "2", "--replug-after", "200"});
        // Sleeps until the simulator prints something, then looks for the link again; ten seconds
        // of silence or the simulator's end leave the loop, and the check below reports it.
        while (!QFileInfo::exists(link) && sim.waitForReadyRead(10000))
            sim.readAll();
        QVERIFY2(QFileInfo::exists(link), "the simulator made no link");

        serial::PortWatcher watcher;
        SerialPort port;
        QCOMPARE(port.directory().ports().value(0).identity, "by-id:" + ById("SIM1"));
        QVERIFY(port.setCommPort(1));
        QVERIFY(port.setPortOpen(true));
        // Address 1, function 3, 4 registers from 0, CRC. The reply holds 2 bytes for each
        // register, hence the 8 checked below.
        const std::vector<std::uint8_t> request{0x01, 0x03, 0x00, 0x00, 0x00, 0x04, 0x44, 0x09};
        const auto exchange = [&] {
            QVERIFY(port.Output(request));
            QTRY_COMPARE(port.InBufferCount(), 13);  // address, function, count, 8, CRC
            QCOMPARE(port.Input().at(2), 8);
        };
        exchange();
        QVERIFY(port.Output(request));  // the second reply, then the line hangs up
        QTRY_COMPARE(port.failure().kind, serial::FailureKind::HungUp);

        QSignalSpy changed(&watcher, &serial::PortWatcher::portsChanged);
        std::optional<PortEntry> back;
        // Looks first and waits second, because the adapter may be back before the spy exists. A
        // signal for the link's removal only causes another look; a wait that times out ends the
        // loop with back empty.
        while (!(back = port.directory().find(port.identity())) && changed.wait()) {
        }
        QVERIFY2(back, "the adapter did not come back");
        QCOMPARE(NumberOf(port.directory().ports(), port.identity()), 1);
        // There is no new setCommPort: number 1 is opened again and now leads to the new
        // pseudo-terminal.
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.devicePath(), back->path);
        exchange();

        sim.terminate();
        sim.waitForFinished();
    }
};

// No widgets are used, so a core application is enough; it gives the event loop that the signals
// and waits need.
QTEST_GUILESS_MAIN(PortDirectoryTest)
#include "port_directory_test.moc"

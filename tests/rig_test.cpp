// The rig: sensors named on the command line and in a rig file, and the scheduler polling
// them port by port against simulated sensors on real pseudo-terminals.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "exchange/rig_file.h"
#include "exchange/rig_scheduler.h"
#include "exchange/sensor_list.h"
#include "line_server.h"

using exchange::Exchange;
using exchange::Rig;
using exchange::RigScheduler;
using exchange::SensorAt;
using exchange::SensorKey;

namespace {

// A line of simulated sensors: "1,2,3", with "2!" a silent one and "3x2" one answering
// exception 2.
std::vector<pmsim::SensorConfig> Sensors(const QString& spec) {
    // An item is read by its suffix: "2!" becomes address 2 with silent set, "3x2" becomes address
    // 3 with exception 2, and a bare "1" answers normally. The tests call this again on the same
    // text to learn which addresses to put in the rig, so the line and the rig cannot disagree.
    std::vector<pmsim::SensorConfig> sensors;
    for (const QString& item : spec.split(',')) {
        pmsim::SensorConfig s;
        s.fixed = pmsim::Measurements{123, 200, 270, 600};
        QString address = item;
        if (address.endsWith('!')) {
            s.silent = true;
            address.chop(1);
        } else if (const qsizetype x = address.indexOf('x'); x > 0) {
            // The exception is read before the address is cut down: in "3x2" the x is at 1, so
            // mid(2) gives 2 and left(1) then leaves 3.
            s.exception = static_cast<std::uint8_t>(address.mid(x + 1).toInt());
            address = address.left(x);
        }
        s.address = static_cast<std::uint8_t>(address.toInt());
        sensors.push_back(s);
    }
    return sensors;
}

// Owns the simulated lines of one test. A line's index in servers is also the port index the tests
// use for it, which holds as long as lines are added in the order their ports first enter the rig.
struct SimLines {
    std::vector<std::unique_ptr<pmsim::LineServer>> servers;
    QTemporaryDir dir;

    // Each line is a link in the temporary folder, so that a line plugged in again keeps its name.
    QString add(const QString& spec, pmsim::Faults faults = {}) {
        pmsim::LineConfig line;
        // The same rate as the tests give to rig.add().
        line.baud = 19200;
        line.faults = faults;
        servers.push_back(std::make_unique<pmsim::LineServer>(Sensors(spec), line));
        // The server is already in the list, so size() counts it: the first link is line1, at
        // index 0.
        const QString link = dir.filePath(QStringLiteral("line%1").arg(servers.size()));
        if (!servers.back()->openPseudoTerminal(link.toStdString()))
            qFatal("pmsim: %s", servers.back()->error().c_str());
        servers.back()->start();
        return link;
    }
    // Takes a port index, as portGone reports it, and brings the same server up again behind the
    // same link. Index 0 is line1, hence the + 1 below. An index without a server makes at()
    // throw.
    void replug(int line) {
        pmsim::LineServer& s = *servers.at(line);
        s.stop();
        const QString link = dir.filePath(QStringLiteral("line%1").arg(line + 1));
        pmsim::Faults none;
        // The faults given to add() are cleared, so that the line comes back without the hang-up
        // that took it down.
        s.setFaults(none);
        if (!s.openPseudoTerminal(link.toStdString()))
            qFatal("pmsim: %s", s.error().c_str());
        s.start();
    }
};

// Runs the rig to its end; the verdict keys each sensor got, by its name, in order.
struct Run {
    // Keyed by SensorKey::name(), which is the label if there is one, so labels have to differ
    // within a rig for the lists to stay apart.
    QMap<QString, QStringList> verdicts;
    QStringList order;  // sensor names in the order their exchanges finished, per port 0
    // Holds "gone N", "back N" and "label lost". An undisturbed run leaves it empty, and the tests
    // compare it whole, so a repeated event fails them too.
    QStringList events;
};

// Connects first, then opens the ports, starts, and turns the event loop until finished() arrives.
// Anything that goes wrong here ends the program with qFatal, because QVERIFY's bare return cannot
// leave a function that returns a value.
Run RunRig(RigScheduler& scheduler, int rounds, int timeoutMs = 20000) {
    Run run;
    QObject::connect(&scheduler, &RigScheduler::exchanged,
                     [&](const SensorKey& key, const Exchange& e) {
                         run.verdicts[key.name()] << e.key();
                         if (key.portIndex == 0)
                             run.order << key.name();
                         // Each exchange has to carry the label of the sensor it was made with.
                         if (e.label != key.label)
                             run.events << "label lost";
                     });
    QObject::connect(&scheduler, &RigScheduler::portGone, [&](int p, const QString&) {
        run.events << QStringLiteral("gone %1").arg(p);
    });
    QObject::connect(&scheduler, &RigScheduler::portBack,
                     [&](int p) { run.events << QStringLiteral("back %1").arg(p); });
    QSignalSpy done(&scheduler, &RigScheduler::finished);
    // open() returns the ports that failed, so an empty result means that all are open.
    if (!scheduler.open().isEmpty())
        qFatal("a port did not open");
    // The 0 sets no duration: the number of rounds alone ends the run.
    scheduler.start(rounds, 0);
    if (!done.wait(timeoutMs))
        qFatal("the rig did not finish");
    return run;
}

// The expected verdicts of a sensor that fares the same in each round: Times("ok", 3) is ok, ok,
// ok.
QStringList Times(const QString& key, int n) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << key;
    return list;
}

}  // namespace

// QtTest runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class RigTest : public QObject {
    Q_OBJECT

  private slots:
    void sensorList_data();
    void sensorList();
    void rigFile();
    void rigFileErrors_data();
    void rigFileErrors();
    void rigs_data();
    void rigs();
    void hungUpPortGoesOnWhenReplugged();
    void runsUntilStopped();
};

void RigTest::sensorList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("addresses");  // empty: refused
    QTest::addColumn<QString>("error");
    // The 7 is the default address that sensorList() hands to the parser, not something read from
    // the text.
    QTest::newRow("port alone") << "/dev/ttyUSB0" << QList<int>{7} << "";
    QTest::newRow("one address") << "/dev/ttyUSB0@3" << QList<int>{3} << "";
    QTest::newRow("list") << "COM1@1,2,5" << QList<int>{1, 2, 5} << "";
    QTest::newRow("range") << "/dev/ttyUSB0@1-4" << QList<int>{1, 2, 3, 4} << "";
    QTest::newRow("range and list") << "/dev/x@1-2,9" << QList<int>{1, 2, 9} << "";
    // The highest address Modbus allows a device. The rows for 0 and 248 stand just outside either
    // end.
    QTest::newRow("247") << "/dev/x@247" << QList<int>{247} << "";
    QTest::newRow("0") << "/dev/x@0" << QList<int>{}
                       << "'/dev/x@0': address 0 is not from 1 to 247";
    QTest::newRow("248") << "/dev/x@1-248" << QList<int>{}
                         << "'/dev/x@1-248': address 248 is not from 1 to 247";
    QTest::newRow("backwards") << "/dev/x@5-2" << QList<int>{} << "the range 5-2 runs backwards";
    QTest::newRow("twice") << "/dev/x@1,1" << QList<int>{} << "address 1 is named twice";
    QTest::newRow("not a list") << "/dev/x@1,,2" << QList<int>{} << "'1,,2' is not an address list";
    // What follows the @ does not look like addresses, so it stays part of the path and the
    // default address applies. An @ with nothing after it is refused instead, as the next row
    // shows.
    QTest::newRow("a path's own @") << "/dev/by-id/usb@a" << QList<int>{7} << "";
    QTest::newRow("empty list") << "/dev/x@" << QList<int>{} << "'' is not an address list";
    QTest::newRow("no port") << "@3" << QList<int>{} << "'@3' names no port";
}

void RigTest::sensorList() {
    QFETCH(QString, text);
    QFETCH(QList<int>, addresses);
    QFETCH(QString, error);
    QString why;
    const auto sensors = exchange::ParseSensorList(text, 7, why);
    // An empty address list in the row stands for a refusal, so the two must agree before either
    // branch is taken.
    QCOMPARE(sensors.has_value(), !addresses.isEmpty());
    if (!sensors) {
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QList<int> got;
    for (const SensorAt& s : *sensors) {
        // The port is the text before the first @, /dev/x for "/dev/x@1-2,9", except in the row
        // whose path has an @ of its own.
        QCOMPARE(s.port, text.contains("@a") ? text : text.section('@', 0, 0));
        got << s.address;
    }
    QCOMPARE(got, addresses);
}

void RigTest::rigFile() {
    QString error;
    // Reads the sample file from the documentation, so a change to docs/rig.ini has to be matched
    // by the values below.
    const auto rig =
        exchange::ReadRigFile(QStringLiteral(PMTEST_SOURCE_DIR "/docs/rig.ini"), error);
    QVERIFY2(rig, qPrintable(error));
    QCOMPARE(rig->ports.size(), 2);
    QCOMPARE(rig->ports[0].port, "/dev/ttyUSB0");
    QCOMPARE(rig->ports[0].baud, 9600);
    QCOMPARE(rig->ports[0].intervalMs, 1000);
    QCOMPARE(rig->ports[0].timeoutMs, 300);
    QCOMPARE(rig->ports[1].baud, 4800);
    QCOMPARE(rig->ports[1].intervalMs, 2000);
    QStringList names;
    for (const SensorKey& k : rig->keys())
        names << k.name();
    // Port by port, in the order of the sensors. One without a label is named PORT@ADDRESS.
    QCOMPARE(names, (QStringList{"A1001", "A1002", "A1003", "/dev/ttyUSB0@4", "/dev/ttyUSB1@1",
                                 "/dev/ttyUSB1@2"}));
    // The sensor's own limit before the rig's, the rig's for the rest.
    const QList<exchange::QuantityLimit> limits = rig->limitsFor(0, 2);
    QCOMPARE(limits.size(), 3);
    // limitsFor() takes the port and the sensor's place on it, both from 0: (0, 2) is A1003 with
    // its own maximum of 10, while (0, 0) is A1001 and falls back to the rig's 50.
    QCOMPARE(limits[0].quantity, modbus::Quantity::Pm25);
    QCOMPARE(limits[0].max, 10.0);
    QCOMPARE(rig->limitsFor(0, 0)[0].max, 50.0);

    // As a Windows editor saves it: a byte-order mark and CR LF line ends.
    QTemporaryDir dir;
    QFile windows(dir.filePath("windows.ini"));
    QVERIFY(windows.open(QIODevice::WriteOnly));
    windows.write("\xEF\xBB\xBF[sensor COM3@2]\r\nlabel = A7\r\n");
    windows.close();
    const auto saved = exchange::ReadRigFile(windows.fileName(), error);
    QVERIFY2(saved, qPrintable(error));
    // Neither the byte-order mark may hide the section header nor the carriage return end up in
    // the label.
    QCOMPARE(saved->keys().front().name(), "A7");
    QCOMPARE(saved->keys().front().port, "COM3");
}

void RigTest::rigFileErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("key before a section") << "baud = 9600\n"
                                          << "f.ini:1: 'baud' comes before";
    QTest::newRow("no equals") << "[rig]\n\nbaud 9600\n"
                               << "f.ini:3: 'baud 9600' is neither";
    QTest::newRow("unknown section") << "# x\n[sensors /a@1]\n"
                                     << "f.ini:2: '[sensors /a@1]' is not";
    QTest::newRow("bad address") << "[sensor /a@1]\n[sensor /a@300]\n"
                                 << "f.ini:2: '/a@300': address 300 is not from 1 to 247";
    QTest::newRow("sensor twice") << "[sensor /a@1-3]\n\n[sensor /a@2]\n"
                                  << "f.ini:3: /a@2 is named twice (first on line 1)";
    QTest::newRow("bad baud") << "[port /a]\nbaud = 9601\n[sensor /a@1]\n"
                              << "f.ini:2: baud '9601' is not one of";
    // A NaN compares false with everything, so a check for minimum above maximum alone would let
    // it through.
    QTest::newRow("nan limit") << "[rig]\nlimit pm25 = nan:5\n[sensor /a@1]\n"
                               << "f.ini:2: limit pm25 'nan:5' is not MIN:MAX";
    QTest::newRow("limit backwards") << "[sensor /a@1]\nlimit pm10 = 5:1\n"
                                     << "f.ini:2: limit pm10 '5:1' is not MIN:MAX";
    QTest::newRow("unknown quantity") << "[sensor /a@1]\nlimit co2 = 0:1\n"
                                      << "f.ini:2: 'co2' is not pm25";
    QTest::newRow("interval 0") << "[rig]\ninterval = 0\n[sensor /a@1]\n"
                                << "f.ini:2: interval '0' is not a whole number";
    QTest::newRow("label for a range") << "[sensor /a@1-2]\nlabel = X\n"
                                       << "f.ini:2: a label names one sensor";
    QTest::newRow("label twice") << "[sensor /a@1]\nlabel = X\n[sensor /a@2]\nlabel = X\n"
                                 << "f.ini:4: label 'X' is given twice (first on line 1)";
    QTest::newRow("port without sensors") << "[sensor /a@1]\n[port /b]\nbaud = 4800\n"
                                          << "f.ini:2: [port /b] has no [sensor /b@ADDRESS]";
    // The error belongs to the whole text, so it has no line number.
    QTest::newRow("no sensor") << "[rig]\ntimeout = 5\n"
                               << "f.ini: names no sensor";
}

void RigTest::rigFileErrors() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!exchange::ParseRigText(text, QStringLiteral("f.ini"), why));
    // Matching from the start pins the file name and line number, while the end of the message is
    // left open.
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void RigTest::rigs_data() {
    QTest::addColumn<QStringList>("lines");  // each line's simulated sensors
    QTest::addColumn<QStringList>("want");   // per sensor: NAME=KEY
    QTest::newRow("two ports with several sensors")
        << QStringList{"1,2,3", "4,5"}
        << QStringList{"P0-1=ok", "P0-2=ok", "P0-3=ok", "P1-4=ok", "P1-5=ok"};
    // Address 1 is on both lines, which shows that sensors are told apart by port as well as by
    // address.
    QTest::newRow("one dropping all replies")
        << QStringList{"1,2!,3", "1"}
        << QStringList{"P0-1=ok", "P0-2=no-reply", "P0-3=ok", "P1-1=ok"};
    QTest::newRow("one answering exceptions")
        << QStringList{"1,2x2", "7x4,8"}
        << QStringList{"P0-1=ok", "P0-2=exception", "P1-7=exception", "P1-8=ok"};
}

void RigTest::rigs() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, want);
    SimLines sim;
    Rig rig;
    for (int p = 0; p < lines.size(); ++p) {
        const QString port = sim.add(lines[p]);
        for (const auto& s : Sensors(lines[p]))
            rig.add({port, s.address}, QStringLiteral("P%1-%2").arg(p).arg(s.address), 19200, 1,
                    150);
    }
    RigScheduler scheduler(rig);
    constexpr int kRounds = 3;
    const Run run = RunRig(scheduler, kRounds);
    QVERIFY2(run.events.isEmpty(), qPrintable(run.events.join(", ")));
    QCOMPARE(run.verdicts.size(), want.size());
    for (const QString& w : want) {
        const QString name = w.section('=', 0, 0);
        // "P0-2=no-reply" asks for three times no-reply under P0-2. A name that never reported
        // gives an empty list and fails here.
        QCOMPARE(run.verdicts.value(name), Times(w.section('=', 1), kRounds));
    }
    // Port 0's sensors in turn, round after round.
    QStringList round;
    for (const auto& s : Sensors(lines[0]))
        round << QStringLiteral("P0-%1").arg(s.address);
    // A silent or refusing sensor keeps its turn: it is neither skipped nor asked again within the
    // round.
    QCOMPARE(run.order, round + round + round);
}

void RigTest::hungUpPortGoesOnWhenReplugged() {
    SimLines sim;
    pmsim::Faults hangUp;
    hangUp.hangUpAfter = 4;
    const QString a = sim.add("1,2", hangUp);
    const QString b = sim.add("1,2");
    Rig rig;
    // Line a is added first for each address, so it is port 0 in the rig and index 0 in sim.
    for (int s : {1, 2}) {
        rig.add({a, s}, QStringLiteral("A%1").arg(s), 19200, 20, 150);
        rig.add({b, s}, QStringLiteral("B%1").arg(s), 19200, 20, 150);
    }
    RigScheduler scheduler(rig);
    scheduler.setReconnect(true);
    QObject::connect(&scheduler, &RigScheduler::portGone, [&](int p, const QString&) {
        // The delay leaves the port gone for a while, and runs the replug from the event loop
        // rather than inside the scheduler's own signal.
        QTimer::singleShot(300, [&sim, p] { sim.replug(p); });
    });
    QList<int> lineEvents;
    QObject::connect(&scheduler, &RigScheduler::lineEvent,
                     [&](int p, const Exchange& e) { lineEvents << p << int(e.kind); });
    constexpr int kRounds = 30;
    const Run run = RunRig(scheduler, kRounds);
    QCOMPARE(run.events, (QStringList{"gone 0", "back 0"}));
    QCOMPARE(lineEvents, (QList<int>{0, int(exchange::EntryKind::HangUp), 0,
                                     int(exchange::EntryKind::Reconnected)}));
    // The other port went on through it, every exchange good.
    QCOMPARE(run.verdicts.value("B1"), Times("ok", kRounds));
    QCOMPARE(run.verdicts.value("B2"), Times("ok", kRounds));
    // The hung-up port's rounds went on after it: only the round it hung up in is cut short,
    // its open exchange ended by the hang-up.
    const QStringList onA = run.verdicts.value("A1") + run.verdicts.value("A2");
    // Of 60 exchanges, one was open at the hang-up and is reported as failed, and one more of that
    // round was never made: 59 reported, 58 of them ok. The lists are joined so that it does not
    // matter which sensor was hit.
    QCOMPARE(onA.size(), 2 * kRounds - 1);
    QCOMPARE(onA.count("ok"), 2 * kRounds - 2);
}

// Neither rounds nor a duration: a window's rig, polling until it is stopped.
void RigTest::runsUntilStopped() {
    SimLines sim;
    Rig rig;
    rig.add({sim.add("1,2"), 1}, {}, 19200, 1, 150);
    // Reuses the first sensor's port name, which puts both on one port. Another sim.add() would
    // make a second line.
    rig.add({rig.ports[0].port, 2}, {}, 19200, 1, 150);
    RigScheduler scheduler(rig);
    int exchanges = 0;
    QObject::connect(&scheduler, &RigScheduler::exchanged,
                     [&](const SensorKey&, const Exchange&) { ++exchanges; });
    QSignalSpy finished(&scheduler, &RigScheduler::finished);
    QVERIFY(scheduler.open().isEmpty());
    scheduler.start(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(exchanges >= 20, 10000);
    scheduler.stop();
    const int atStop = exchanges;
    // Longer than the 150 given to rig.add(), so an exchange still open at the stop would have
    // shown up in the count by now.
    QTest::qWait(200);
    QCOMPARE(exchanges, atStop);
    // finished() means that the rig came to its own end; stop() does not send it, but it does
    // close the ports.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!scheduler.port(0).port().PortOpen());
}

QTEST_GUILESS_MAIN(RigTest)
#include "rig_test.moc"

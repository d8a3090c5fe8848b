// Why a port will not open, over real device nodes: a missing path, a node this user may
// not use (from a child dropped to an unprivileged user), a pseudo-terminal that another
// program holds with a plain open(), the far ends that are not holders (the simulator,
// socat), and a line that hangs up.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "serial/open_failure.h"
#include "serial/serial_port.h"
#include "support/pty_peer.h"
#include "words/port_words.h"

using serial::FailureKind;
using serial::SerialPort;
using testing_support::PtyPeer;

Q_DECLARE_METATYPE(FailureKind)
Q_DECLARE_METATYPE(serial::PortFailure)

namespace {

constexpr char kProbeArgument[] = "--open-and-tell";
constexpr uid_t kNobody = 65534;

constexpr char kHoldArgument[] = "--open-and-hold";

// Another program with the device open: as `cat` or a script has it (a plain open(), no
// lock file, no exclusive mode), or as this program has it (lock file, exclusive mode).
class OtherHolder {
  public:
    enum How { Plain, ThroughSerialPort };

    OtherHolder(const QString& device, How how, std::optional<uid_t> user = std::nullopt)
        : how_(how) {
        if (user)
            process_.setChildProcessModifier([uid = *user] {
                if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
                    _exit(3);
            });
        if (how == Plain) {
            process_.setStandardInputFile(device);
            process_.start(QStringLiteral("sleep"), {QStringLiteral("infinity")});
        } else {
            process_.start(QCoreApplication::applicationFilePath(), {kHoldArgument, device});
        }
        if (!process_.waitForStarted())
            qFatal("cannot start a holder of %s", qPrintable(device));
        if (how == ThroughSerialPort &&
            !(process_.waitForReadyRead(10000) && process_.readLine().startsWith("open")))
            qFatal("the holder could not open %s", qPrintable(device));
    }
    // The holder through SerialPort ends when its input closes, so that it closes the port and
    // takes its lock file away: a killed one would leave a lock of root's that a later open as
    // another user of the same pseudo-terminal number could neither take nor clear.
    ~OtherHolder() {
        if (how_ == ThroughSerialPort) {
            process_.closeWriteChannel();
            process_.waitForFinished(5000);
        }
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

  private:
    How how_;
    QProcess process_;
};

// The far end of a pseudo-terminal in a process of its own, keeping the slave open too.
class FarEndProcess {
  public:
    FarEndProcess(const QString& program, const QStringList& arguments, const QString& link)
        : link_(link) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        if (!process_.waitForStarted())
            qFatal("cannot start %s", qPrintable(program));
        // Both print a line once the pseudo-terminal exists; the link is made before it.
        while (!QFileInfo::exists(link_) && process_.waitForReadyRead(10000))
            process_.readAll();
        if (!QFileInfo::exists(link_))
            qFatal("%s made no %s", qPrintable(program), qPrintable(link_));
    }
    ~FarEndProcess() {
        process_.terminate();
        if (!process_.waitForFinished())
            process_.kill();
    }

  private:
    QString link_;
    QProcess process_;
};

enum class FarEnd { None, ThisProcess, Simulator, Socat };

// The device a row opens, with whatever serves it.
struct Line {
    QTemporaryDir dir;
    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<FarEndProcess> farEnd;
    QString device;

    explicit Line(FarEnd kind) {
        switch (kind) {
            case FarEnd::None:
                device = dir.filePath(QStringLiteral("ttyUSB9"));
                break;
            case FarEnd::ThisProcess:
                peer = std::make_unique<PtyPeer>();
                device = peer->devicePath();
                break;
            case FarEnd::Simulator:
                device = dir.filePath(QStringLiteral("sensor"));
                farEnd = std::make_unique<FarEndProcess>(QStringLiteral(PMSIM_PATH),
                                                         QStringList{"--link", device}, device);
                break;
            case FarEnd::Socat:
                device = dir.filePath(QStringLiteral("a"));
                farEnd = std::make_unique<FarEndProcess>(
                    QStringLiteral("socat"),
                    QStringList{"-d", "-d", "pty,raw,echo=0,link=" + device,
                                "pty,raw,echo=0,link=" + dir.filePath(QStringLiteral("b"))},
                    device);
                break;
        }
    }
};

struct Probe {
    int kind = -1;
    QString line;
    int uninspected = -1;
};

// Other tests kill programs that hold a pseudo-terminal through SerialPort, on purpose; the
// lock file each leaves is root's, and a user who later gets the same pseudo-terminal
// number could neither take nor clear it. A lock whose process is gone is cleared here.
void ClearStaleLock(const QString& device) {
    QString name = device;
    name.remove(0, QStringLiteral("/dev/").size()).replace(QLatin1Char('/'), QLatin1Char('_'));
    QFile lock(QStringLiteral("/run/lock/LCK..") + name);
    if (!lock.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = static_cast<pid_t>(lock.readLine().trimmed().toLong());
    lock.close();
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
        lock.remove();
}

// The test program again, as another user, opening the device through SerialPort.
Probe OpenAs(uid_t uid, const QString& device) {
    ClearStaleLock(device);
    QProcess child;
    child.setChildProcessModifier([uid] {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
            _exit(3);
    });
    child.start(QCoreApplication::applicationFilePath(), {kProbeArgument, device});
    child.waitForFinished();
    Probe p;
    for (const QByteArray& row : child.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(row);
        if (text.startsWith("kind="))
            p.kind = text.mid(5).toInt();
        else if (text.startsWith("line="))
            p.line = text.mid(5);
        else if (text.startsWith("uninspected="))
            p.uninspected = text.mid(12).toInt();
    }
    return p;
}

int OpenAndTell(const char* device) {
    qputenv("PMTEST_PORTS", device);
    SerialPort port;
    port.setCommPort(1);
    port.setPortOpen(true);
    struct stat st {};
    const int uninspected =
        stat(device, &st) == 0 ? serial::FindHolders(st.st_rdev).uninspected : -1;
    std::printf("kind=%d\nline=%s\nuninspected=%d\n", static_cast<int>(port.failure().kind),
                words::PortFailureText(port.failure(), words::Wording::Source).toUtf8().constData(),
                uninspected);
    return 0;
}

int OpenAndHold(const char* device) {
    qputenv("PMTEST_PORTS", device);
    SerialPort port;
    if (!port.setPortOpen(true))
        return 1;
    std::printf("open\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}

}  // namespace

class OpenFailureTest : public QObject {
    Q_OBJECT

  private slots:
    void reasons_data() {
        QTest::addColumn<FarEnd>("farEnd");
        QTest::addColumn<bool>("plainOpener");
        QTest::addColumn<FailureKind>("expected");
        QTest::newRow("missing path") << FarEnd::None << false << FailureKind::Missing;
        QTest::newRow("pty served here, free") << FarEnd::ThisProcess << false << FailureKind::None;
        QTest::newRow("pty served here, held by a plain open")
            << FarEnd::ThisProcess << true << FailureKind::Held;
        QTest::newRow("simulator's pty, free") << FarEnd::Simulator << false << FailureKind::None;
        QTest::newRow("simulator's pty, held by a plain open")
            << FarEnd::Simulator << true << FailureKind::Held;
        QTest::newRow("socat's pty, free") << FarEnd::Socat << false << FailureKind::None;
        QTest::newRow("socat's pty, held by a plain open")
            << FarEnd::Socat << true << FailureKind::Held;
    }

    void reasons() {
        QFETCH(FarEnd, farEnd);
        QFETCH(bool, plainOpener);
        QFETCH(FailureKind, expected);
        Line line(farEnd);
        std::unique_ptr<OtherHolder> opener;
        if (plainOpener)
            opener = std::make_unique<OtherHolder>(line.device, OtherHolder::Plain);

        qputenv("PMTEST_PORTS", line.device.toLocal8Bit());
        SerialPort port;
        QVERIFY(port.setCommPort(1));
        QCOMPARE(port.setPortOpen(true), expected == FailureKind::None);
        QCOMPARE(port.failure().kind, expected);
        QCOMPARE(port.PortOpen(), expected == FailureKind::None);
        const QString reason = words::PortFailureText(port.failure(), words::Wording::Source);
        if (expected == FailureKind::None) {
            QVERIFY(reason.isEmpty());
            return;
        }
        QVERIFY2(reason.contains(line.device), qPrintable(reason));
        if (expected == FailureKind::Held) {
            // Only the plain opener: neither the far end nor this process.
            QCOMPARE(port.failure().holders,
                     (QList<serial::Holder>{{opener->pid(), QStringLiteral("sleep")}}));
            QVERIFY2(reason.contains(QStringLiteral("sleep（进程号 %1）").arg(opener->pid())),
                     qPrintable(reason));
        }
    }

    // A node that is no serial line is not "held" by whoever has it open (every shell has
    // /dev/null): it is not a serial port, and nothing is written to it.
    void notASerialLine_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("/dev/null") << QStringLiteral("/dev/null");
        QTest::newRow("a plain file") << QString();
    }

    void notASerialLine() {
        QFETCH(QString, device);
        QTemporaryFile file;
        if (device.isEmpty()) {
            QVERIFY(file.open());
            device = file.fileName();
        }
        qputenv("PMTEST_PORTS", device.toLocal8Bit());
        SerialPort port;
        QVERIFY(!port.setPortOpen(true));
        QCOMPARE(port.failure().kind, FailureKind::NotSerial);
        QVERIFY(port.failure().holders.isEmpty());
        QCOMPARE(words::PortFailureText(port.failure(), words::Wording::Source),
                 device + QStringLiteral(" 不是串口"));
        if (file.isOpen())
            QCOMPARE(file.size(), 0);
    }

    void hangUpIsTheReasonUntilTheProgramCloses() {
        PtyPeer peer;
        qputenv("PMTEST_PORTS", peer.devicePath().toLocal8Bit());
        SerialPort port;
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.failure().kind, FailureKind::None);
        peer.hangUp();
        QTRY_COMPARE(port.failure().kind, FailureKind::HungUp);
        QVERIFY(!port.PortOpen());
        QCOMPARE(words::PortFailureText(port.failure(), words::Wording::Source),
                 peer.devicePath() + QStringLiteral(" 线路已挂断（适配器被拔出）"));
        port.setPortOpen(false);
        QCOMPARE(port.failure().kind, FailureKind::None);
    }

    // As another user: nodes it may not use, and holders it may or may not see.
    void asAnUnprivilegedUser_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("holder");  // who else has it open, and how
        QTest::addColumn<FailureKind>("expected");
        QTest::addColumn<QString>("line");  // %1 the device, %2 the holder's process id
        QTest::newRow("node of group dialout, 0660")
            << "dialout"
            << "" << FailureKind::PermissionDenied
            << "没有权限打开 %1，请把用户加入 dialout 组：sudo adduser $USER dialout，然后重新登录";
        QTest::newRow("pty slave of root, 0620")
            << "pty 0620"
            << "" << FailureKind::PermissionDenied
            << "没有权限打开 %1（属主 root，组 tty，权限 620）";
        QTest::newRow("pty open to all, held by the same user")
            << "pty 0666"
            << "nobody, plain" << FailureKind::Held << "%1 正被其他程序占用：sleep（进程号 %2）";
        // Another user's descriptors cannot be read: the holder goes unseen, and the port
        // opens as it would without the look.
        QTest::newRow("pty open to all, held plainly by root")
            << "pty 0666"
            << "root, plain" << FailureKind::None << "";
        // Its exclusive mode refuses the open, and its lock file names it.
        QTest::newRow("pty open to all, held by root through SerialPort")
            << "pty 0666"
            << "root, SerialPort" << FailureKind::Held
            << "%1 正被其他程序占用：open_failure_test（进程号 %2）";
    }

    void asAnUnprivilegedUser() {
        QFETCH(QString, node);
        QFETCH(QString, holder);
        QFETCH(FailureKind, expected);
        QFETCH(QString, line);
        if (getuid() != 0)
            QSKIP("making nodes and dropping to another user needs root; run as root");
        PtyPeer peer;
        QTemporaryDir dir;
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QString device = peer.devicePath();
        struct stat st {};
        QVERIFY(stat(QFile::encodeName(device).constData(), &st) == 0);
        if (node == "dialout") {
            const group* dialout = getgrnam("dialout");
            if (!dialout)
                QSKIP("no group dialout here");
            device = dir.filePath(QStringLiteral("ttyUSB0"));
            const QByteArray path = QFile::encodeName(device);
            QVERIFY2(mknod(path.constData(), S_IFCHR | 0660, st.st_rdev) == 0,
                     "cannot make a device node in the temporary folder");
            QVERIFY(chown(path.constData(), 0, dialout->gr_gid) == 0);
            QVERIFY(chmod(path.constData(), 0660) == 0);
        } else {
            const QByteArray path = QFile::encodeName(device);
            const group* tty = getgrnam("tty");
            QVERIFY(chown(path.constData(), 0, tty ? tty->gr_gid : 5) == 0);
            QVERIFY(chmod(path.constData(), node == "pty 0620" ? 0620 : 0666) == 0);
        }
        std::unique_ptr<OtherHolder> opener;
        if (!holder.isEmpty())
            opener = std::make_unique<OtherHolder>(
                device,
                holder.endsWith("plain") ? OtherHolder::Plain : OtherHolder::ThroughSerialPort,
                holder.startsWith("nobody") ? kNobody : 0);

        const Probe p = OpenAs(kNobody, device);
        if (p.kind < 0)
            QSKIP("the test program cannot run as user 65534 (its folder not open to others?)");
        QCOMPARE(FailureKind(p.kind), expected);
        QString wanted = line;
        wanted.replace("%1", device).replace("%2", QString::number(opener ? opener->pid() : 0));
        QCOMPARE(p.line, wanted);
        if (holder.startsWith("root"))
            QVERIFY2(p.uninspected > 0, "root's processes should be closed to user 65534");
    }

    void reasonLines_data() {
        QTest::addColumn<serial::PortFailure>("failure");
        QTest::addColumn<QString>("line");
        serial::PortFailure f;
        f.device = QStringLiteral("/dev/ttyUSB0");
        f.kind = FailureKind::NoDevice;
        f.commPort = 7;
        QTest::newRow("no device") << f << "COM7 没有对应的设备";
        f.kind = FailureKind::Missing;
        QTest::newRow("missing") << f << "设备 /dev/ttyUSB0 不存在";
        f.kind = FailureKind::PermissionDenied;
        f.owner = "root";
        f.group = "dialout";
        f.mode = 0660;
        f.memberSinceLogin = true;
        QTest::newRow("in the group since the last login")
            << f << "没有权限打开 /dev/ttyUSB0：已在 dialout 组中，请重新登录后再试";
        f.memberSinceLogin = false;
        f.group = "root";
        QTest::newRow("group root")
            << f << "没有权限打开 /dev/ttyUSB0（属主 root，组 root，权限 660）";
        f.kind = FailureKind::Held;
        QTest::newRow("held, holder unseen")
            << f << "/dev/ttyUSB0 正被其他程序占用（无法查看是哪个程序）";
        f.holders = {{812, "python3"}, {901, ""}};
        QTest::newRow("held by two")
            << f << "/dev/ttyUSB0 正被其他程序占用：python3（进程号 812）、未知程序（进程号 901）";
        f.holders = {};
        f.kind = FailureKind::NotSerial;
        QTest::newRow("not serial") << f << "/dev/ttyUSB0 不是串口";
        f.kind = FailureKind::Other;
        f.systemError = 5;
        f.detail = "Input/output error";
        QTest::newRow("other") << f << "无法打开 /dev/ttyUSB0：Input/output error（errno 5）";
        f.kind = FailureKind::None;
        QTest::newRow("none") << f << "";
    }

    void reasonLines() {
        QFETCH(serial::PortFailure, failure);
        QFETCH(QString, line);
        QCOMPARE(words::PortFailureText(failure, words::Wording::Source), line);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], kProbeArgument) == 0) {
        QCoreApplication app(argc, argv);
        return OpenAndTell(argv[2]);
    }
    if (argc == 3 && qstrcmp(argv[1], kHoldArgument) == 0) {
        QCoreApplication app(argc, argv);
        return OpenAndHold(argv[2]);
    }
    QCoreApplication app(argc, argv);
    OpenFailureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "open_failure_test.moc"

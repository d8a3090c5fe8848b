#include "serial/open_failure.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace serial {
namespace {

QString UserName(uid_t uid) {
    if (const passwd* pw = getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString GroupName(gid_t gid) {
    if (const group* gr = getgrgid(gid))
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// A member of the group in the group database whose session does not carry the group yet.
bool MemberSinceLogin(gid_t gid) {
    const group* gr = getgrgid(gid);
    const passwd* pw = getpwuid(getuid());
    if (!gr || !pw)
        return false;
    bool listed = pw->pw_gid == gid;
    for (char** m = gr->gr_mem; m && *m && !listed; ++m)
        listed = std::strcmp(*m, pw->pw_name) == 0;
    if (!listed)
        return false;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    if (count > 0 && getgroups(count, groups.data()) < 0)
        return false;
    for (const gid_t g : groups)
        if (g == gid)
            return false;
    return getegid() != gid;
}

PortFailure Failure(FailureKind kind, const QString& device, int systemError = 0) {
    PortFailure f;
    f.kind = kind;
    f.device = device;
    f.systemError = systemError;
    return f;
}

PortFailure Denied(const QString& device, const struct stat& st, int systemError) {
    PortFailure f = Failure(FailureKind::PermissionDenied, device, systemError);
    f.owner = UserName(st.st_uid);
    f.group = GroupName(st.st_gid);
    f.mode = st.st_mode & 07777;
    f.memberSinceLogin = MemberSinceLogin(st.st_gid);
    return f;
}

// The process named in a UUCP-style lock file (Qt's own, minicom's), if it still runs.
QList<Holder> LockFileHolder(const QString& device) {
    // Named as Qt and lockdev name it: the path below /dev, '/' turned into '_'.
    QString port = device.startsWith(QStringLiteral("/dev/")) ? device.mid(5) : device;
    const QString name = QStringLiteral("LCK..") + port.replace('/', '_');
    for (const char* dir : {"/var/lock", "/run/lock", "/tmp", "/var/tmp", "/var/spool/locks"}) {
        QFile lock(QString::fromLatin1(dir) + '/' + name);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = lock.readLine().trimmed().toLongLong(&ok);
        if (ok && pid > 0 && pid != getpid() &&
            (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            return {{pid, ProgramOf(pid)}};
    }
    return {};
}

// A character device that sysfs files under another class than tty (mem for /dev/null).
// Pseudo-terminal slaves have no entry there; they, and any device sysfs does not know,
// count as serial until opening shows otherwise.
bool OfAnotherClass(dev_t device) {
    const QString subsystem =
        QFileInfo(
            QStringLiteral("/sys/dev/char/%1:%2/subsystem").arg(major(device)).arg(minor(device)))
            .canonicalFilePath();
    return !subsystem.isEmpty() && QFileInfo(subsystem).fileName() != QStringLiteral("tty");
}

// Opened without waiting for a carrier and closed at once: whether the node is a terminal.
// Only asked after the line's own open failed, so no line of ours is hung up by it.
bool OpensAsNoTerminal(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = isatty(fd) == 1;
    ::close(fd);
    return !terminal;
}

}  // namespace

PortFailure CheckBeforeOpen(const QString& device) {
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (stat(path.constData(), &st) != 0) {
        const int e = errno;
        return Failure(e == ENOENT || e == ENOTDIR ? FailureKind::Missing : FailureKind::Other,
                       device, e);
    }
    if (access(path.constData(), R_OK | W_OK) != 0) {
        const int e = errno;
        if (e == EACCES || e == EPERM)
            return Denied(device, st, e);
        PortFailure f = Failure(FailureKind::Other, device, e);
        f.detail = QString::fromLocal8Bit(std::strerror(e));
        return f;
    }
    if (!S_ISCHR(st.st_mode) || OfAnotherClass(st.st_rdev))
        return Failure(FailureKind::NotSerial, device);
    {
        HolderScan scan = FindHolders(st.st_rdev);
        if (!scan.holders.isEmpty()) {
            PortFailure f = Failure(FailureKind::Held, device, EBUSY);
            f.holders = std::move(scan.holders);
            return f;
        }
    }
    return {};
}

PortFailure CheckBeforeOpen(const std::optional<PortEntry>& entry, int commPort) {
    PortFailure f;
    if (!entry)
        f.kind = FailureKind::NoDevice;
    else if (!entry->present)
        f = Failure(FailureKind::Missing, entry->path, ENOENT);
    else
        f = CheckBeforeOpen(entry->path);
    f.commPort = commPort;
    return f;
}

PortFailure HungUpFailure(int commPort, const QString& device) {
    PortFailure f = Failure(FailureKind::HungUp, device);
    f.commPort = commPort;
    return f;
}

PortFailure ClassifyFailedOpen(const QString& device, QSerialPort::SerialPortError error,
                               const QString& errorString) {
    // The node may have changed since the check before opening; look again.
    PortFailure now = CheckBeforeOpen(device);
    if (now.kind != FailureKind::None)
        return now;
    if (OpensAsNoTerminal(QFile::encodeName(device)))
        return Failure(FailureKind::NotSerial, device, ENOTTY);
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return Failure(FailureKind::Missing, device, ENOENT);
        case QSerialPort::PermissionError: {
            // Qt reports a busy device (exclusive mode) and a lock file as permission errors;
            // this user may read and write the node, so another program holds it.
            PortFailure f = Failure(FailureKind::Held, device, EBUSY);
            f.holders = LockFileHolder(device);
            return f;
        }
        default: {
            PortFailure f = Failure(FailureKind::Other, device);
            f.detail = errorString;
            return f;
        }
    }
}

}  // namespace serial

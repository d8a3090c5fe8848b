#include "serial/port_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace serial {
namespace {

// Unix 98 pseudo-terminal slaves take majors 136 to 143; the multiplexer is 5:2, under
// /dev/ptmx and under each devpts mount's own ptmx.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;
const dev_t kPtyMultiplexer = makedev(5, 2);

std::optional<int> PtyIndex(dev_t device) {
    const unsigned maj = major(device);
    if (maj < kFirstPtySlaveMajor || maj > kLastPtySlaveMajor)
        return std::nullopt;
    return static_cast<int>((maj - kFirstPtySlaveMajor) * 256 + minor(device));
}

// The slave a master descriptor serves, from its fdinfo; nothing when the kernel does not
// say (before 4.19).
std::optional<int> ServedPtyIndex(const QByteArray& fdinfoPath) {
    QFile f(QString::fromLocal8Bit(fdinfoPath));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray info = f.readAll();
    const qsizetype at = info.indexOf("tty-index:");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const qsizetype end = info.indexOf('\n', at);
    const int index = info.mid(at + 10, end < 0 ? -1 : end - at - 10).trimmed().toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

struct ProcessView {
    bool readable = false;
    bool holdsDevice = false;
    bool holdsMaster = false;
};

ProcessView Inspect(const QByteArray& procDir, dev_t device, std::optional<int> ptyIndex) {
    ProcessView view;
    const QByteArray fdDir = procDir + "/fd";
    DIR* dir = opendir(fdDir.constData());
    if (!dir)
        return view;
    view.readable = true;
    char target[256];
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const QByteArray link = fdDir + '/' + e->d_name;
        // Sockets, pipes and anonymous inodes name no node: skip them without a stat.
        const ssize_t n = readlink(link.constData(), target, sizeof target);
        if (n <= 0 || target[0] != '/')
            continue;
        struct stat st {};
        if (stat(link.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
            continue;
        if (st.st_rdev == device) {
            view.holdsDevice = true;
        } else if (ptyIndex && st.st_rdev == kPtyMultiplexer) {
            const std::optional<int> served = ServedPtyIndex(procDir + "/fdinfo/" + e->d_name);
            // A kernel that does not tell which slave a master serves: any master may be
            // the far end, so the process is not taken for a holder.
            if (!served || *served == *ptyIndex)
                view.holdsMaster = true;
        }
    }
    closedir(dir);
    return view;
}

}  // namespace

QString ProgramOf(qint64 pid, const QString& procRoot) {
    const QString base = procRoot + '/' + QString::number(pid);
    QFile comm(base + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    // The kernel keeps 15 characters of the command.
    if (name.size() < 15)
        return name;
    QFile cmdline(base + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return name;
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    const QString argv0 = QFileInfo(QString::fromLocal8Bit(first)).fileName();
    return argv0.startsWith(name) ? argv0 : name;
}

HolderScan FindHolders(dev_t device, const QString& procRoot) {
    HolderScan scan;
    const std::optional<int> ptyIndex = PtyIndex(device);
    const QByteArray root = procRoot.toLocal8Bit();
    DIR* proc = opendir(root.constData());
    if (!proc)
        return scan;
    const pid_t self = getpid();
    while (const dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const ProcessView view = Inspect(root + '/' + e->d_name, device, ptyIndex);
        if (!view.readable) {
            // Gone meanwhile, or not ours to look at.
            if (access((root + '/' + e->d_name).constData(), F_OK) == 0)
                ++scan.uninspected;
            continue;
        }
        if (view.holdsDevice && !view.holdsMaster)
            scan.holders.append({pid, ProgramOf(pid, procRoot)});
    }
    closedir(proc);
    return scan;
}

}  // namespace serial

#pragma once

#include <sys/types.h>
#include <QList>
#include <QString>

namespace serial {

// Another process that has a device open.
struct Holder {
    qint64 pid = 0;
    QString program;

    friend bool operator==(const Holder&, const Holder&) = default;
};

struct HolderScan {
    QList<Holder> holders;
    // Processes whose descriptors this user may not read (other users', hidden ones): a
    // holder among them goes unseen.
    int uninspected = 0;
};

// The other processes that have the character device `device` open, found through their
// descriptors under `procRoot` by device number, so any name of the node counts. On a
// pseudo-terminal slave the process holding its master side is the far end of the line,
// not a holder, even where it keeps the slave open too. This process is never a holder.
HolderScan FindHolders(dev_t device, const QString& procRoot = QStringLiteral("/proc"));

// The name a process runs under: its command, or the base name of its first argument when
// the command is cut short; empty when the process has gone or is hidden.
QString ProgramOf(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

}  // namespace serial

#include "serial/port_watcher.h"

#include <QDir>
#include <QFileInfo>

namespace serial {

PortWatcher::PortWatcher(QObject* parent) : QObject(parent) {
    byIdDir_ = qEnvironmentVariableIsSet("PMTEST_BY_ID_DIR")
                   ? qEnvironmentVariable("PMTEST_BY_ID_DIR")
                   : QStringLiteral("/dev/serial/by-id");
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::onChange);
    rewatch();
    lastSnapshot_ = snapshot();
}

QString PortWatcher::watchedPath() const {
    const QStringList dirs = watcher_.directories();
    return dirs.isEmpty() ? QString() : dirs.first();
}

void PortWatcher::rewatch() {
    QString dir = QDir::cleanPath(byIdDir_);
    while (!QFileInfo(dir).isDir() && dir != QStringLiteral("/") && !dir.isEmpty())
        dir = QFileInfo(dir).path();
    if (watchedPath() == dir)
        return;
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    watcher_.addPath(dir);
}

// The names and where they point: a folder above the by-id directory changes for many
// reasons that are none of ours.
QString PortWatcher::snapshot() const {
    QString s;
    const QFileInfoList links =
        QDir(byIdDir_).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& link : links)
        s += link.fileName() + QStringLiteral("->") + link.canonicalFilePath() + '\n';
    return s;
}

void PortWatcher::onChange() {
    // A change in the by-id directory itself always counts: an adapter replugged under the
    // same kernel name leaves the same links behind, yet its line is a new one.
    const bool inByIdDir = watchedPath() == QDir::cleanPath(byIdDir_);
    rewatch();
    const QString now = snapshot();
    if (now == lastSnapshot_ && !inByIdDir)
        return;
    lastSnapshot_ = now;
    emit portsChanged();
}

}  // namespace serial

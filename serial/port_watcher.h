#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace serial {

// Tells when adapters come or go, by watching the directory of their by-id names
// (/dev/serial/by-id, or the one PMTEST_BY_ID_DIR names). udev creates that directory with
// the first adapter and may remove it with the last, so until it exists the nearest folder
// above it is watched. After portsChanged a PortDirectory lists the ports as they are now;
// PortDirectory::find tells whether an adapter that hung up has come back.
class PortWatcher : public QObject {
    Q_OBJECT

  public:
    explicit PortWatcher(QObject* parent = nullptr);

    // The folder being watched: the by-id directory or, until it exists, one above it.
    QString watchedPath() const;

  signals:
    // The set of adapters or their device names changed.
    void portsChanged();

  private:
    void rewatch();
    void onChange();
    QString snapshot() const;

    QString byIdDir_;
    QFileSystemWatcher watcher_;
    QString lastSnapshot_;
};

}  // namespace serial

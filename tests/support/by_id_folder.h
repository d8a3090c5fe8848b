#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <deque>
#include <filesystem>
#include <memory>

#include "support/pty_peer.h"

namespace testing_support {

// The by-id name udev gives an FTDI adapter with this serial number.
inline QString ById(const QString& serialNumber) {
    return QStringLiteral("usb-FTDI_FT232R_USB_UART_%1-if00-port0").arg(serialNumber);
}

// A folder of by-id links standing in for /dev/serial/by-id, each link to a pseudo-terminal
// of its own and replaced as udev does: a new link renamed over the old one.
class ByIdFolder {
  public:
    explicit ByIdFolder(const QString& path) : path_(path) {
        qputenv("PMTEST_BY_ID_DIR", path_.toLocal8Bit());
        qunsetenv("PMTEST_PORTS");
    }
    ~ByIdFolder() { qunsetenv("PMTEST_BY_ID_DIR"); }

    QString link(const QString& name) const { return path_ + '/' + name; }
    // A new pseudo-terminal under the link, as a replugged adapter gets a new kernel name.
    PtyPeer& plug(const QString& name) {
        peers_.push_back(std::make_unique<PtyPeer>());
        QDir().mkpath(path_);
        const std::filesystem::path staging = (path_ + "/.new-" + name).toStdString();
        std::filesystem::create_symlink(peers_.back()->devicePath().toStdString(), staging);
        std::filesystem::rename(staging, link(name).toStdString());
        return *peers_.back();
    }
    void unplug(const QString& name) { QFile::remove(link(name)); }
    PtyPeer& peerAt(const QString& device) {
        for (auto& p : peers_)
            if (p->devicePath() == device)
                return *p;
        qFatal("no pseudo-terminal %s", qPrintable(device));
    }

  private:
    QString path_;
    std::deque<std::unique_ptr<PtyPeer>> peers_;
};

}  // namespace testing_support

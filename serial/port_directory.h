#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace serial {

// A device that a port number can name.
struct PortEntry {
    QString path;         // the device node; for an adapter unplugged since, the last one
    QString description;  // what the adapter calls itself, e.g. "FT232R USB UART"
    // What stays when the kernel renames the device: the adapter's name under
    // /dev/serial/by-id (vendor, model, serial number), else the device path.
    QString identity;
    QString serialNumber;
    bool present = true;  // false: an adapter seen earlier in this run, unplugged now
    // Named (in PMTEST_PORTS, or put first) rather than found on the machine; such an entry
    // has no description of its own.
    bool listed = false;
    bool givenFirst = false;  // named by PortDirectory::putFirst
};

// The numbering of ports for one run: COM1, COM2, ... name, in order, first the devices
// listed in the environment variable PMTEST_PORTS (paths separated by ':'), so that a
// pseudo-terminal can stand in for a port; then the machine's serial ports as first seen,
// USB and ACM adapters first, each group in natural order (ttyUSB2 before ttyUSB10). A port
// seen later is added at the end; an unplugged adapter keeps its number, and takes it up
// again when it comes back, under whatever name the kernel gives it then.
//
// Adapters are found under /dev/serial/by-id, or the directory named by PMTEST_BY_ID_DIR
// (set but empty, it names no other directory: the default is read);
// other serial ports under /sys/class/tty (ports with a UART behind them). Nothing is
// opened, so listing costs a few directory reads.
class PortDirectory {
  public:
    // The ports, read afresh.
    QList<PortEntry> ports();
    // The device COM n names, or nothing when n lies past the end of the list.
    std::optional<PortEntry> deviceForPort(int commPort);
    // The present port with this identity, read afresh: the same adapter back after a
    // hang-up, maybe under another device name.
    std::optional<PortEntry> find(const QString& identity);
    // Puts one device before all others, as COM1: a path the user gave whole, which may
    // hold a ':' (by-path names do) and so cannot go into PMTEST_PORTS.
    void putFirst(const QString& path) { first_ = path; }

  private:
    QList<PortEntry> named() const;

    QString first_;
    QList<PortEntry> known_;  // the machine's ports, in the order of their numbers
};

// A fresh directory's list, for callers that keep no numbering of their own.
QList<PortEntry> ListPorts();
std::optional<PortEntry> DeviceForPort(int commPort);

// Natural order of device names: runs of digits compare as numbers.
bool NaturalLess(const QString& a, const QString& b);

}  // namespace serial

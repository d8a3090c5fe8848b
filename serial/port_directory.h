#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace serial {

// A device that a port number can name.
struct PortEntry {
    QString path;
    QString description;
};

// The devices that COM1, COM2, ... name, in order: first those listed in the environment
// variable PMTEST_PORTS (paths separated by ':'), so that a pseudo-terminal can stand in for
// a port; then the machine's serial ports, USB and ACM adapters first, each group in natural
// order (ttyUSB2 before ttyUSB10). Read afresh on every call, so that a device plugged in
// later, or a new device at the same path, is found.
QList<PortEntry> ListPorts();

// The device COM n names, or nothing when n lies past the end of the list.
std::optional<PortEntry> DeviceForPort(int commPort);

// Natural order of device names: runs of digits compare as numbers.
bool NaturalLess(const QString& a, const QString& b);

}  // namespace serial

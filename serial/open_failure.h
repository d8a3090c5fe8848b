#pragma once

#include <QList>
#include <QSerialPort>
#include <QString>

#include <optional>

#include "serial/port_directory.h"
#include "serial/port_holders.h"

namespace serial {

// Why a port is not open when the program wanted it open.
enum class FailureKind {
    None,
    NoDevice,          // the port number names no device
    Missing,           // the device node does not exist (an adapter not plugged in)
    PermissionDenied,  // this user may not read and write the node
    Held,              // another program has it open
    NotSerial,         // not a serial line: a file, /dev/null, another kind of device
    HungUp,            // the open line hung up: the adapter was pulled out, the far end closed
    Other,
};

struct PortFailure {
    FailureKind kind = FailureKind::None;
    int commPort = 0;
    QString device;
    int systemError = 0;  // errno, where one said why
    QString detail;       // the system's own words, for Other
    // Held: the holders this user could see; empty when none could be seen.
    QList<Holder> holders;
    // PermissionDenied: the node's owner, group and mode, and whether this user is a member
    // of the group whose membership this session does not have yet (added, not logged in
    // again).
    QString owner;
    QString group;
    unsigned mode = 0;
    bool memberSinceLogin = false;
};

// What can be told without opening: a missing node, one this user may not read and write,
// one that is no serial line (by its kind and its class in sysfs), or one that another
// process holds. Opening is not tried, because closing a probe would
// hang up a line that nobody else holds.
PortFailure CheckBeforeOpen(const QString& device);

// The same for the device a port number names: none (NoDevice), an adapter unplugged since
// (Missing: another one may have its old name now), or a node to check.
PortFailure CheckBeforeOpen(const std::optional<PortEntry>& entry, int commPort);

// The open line of COM commPort on device has hung up.
PortFailure HungUpFailure(int commPort, const QString& device);

// Why the device could not be opened, from the error (classed as QSerialPort classes its
// own) and what the node looks like now.
PortFailure ClassifyFailedOpen(const QString& device, QSerialPort::SerialPortError error,
                               const QString& errorString);

}  // namespace serial

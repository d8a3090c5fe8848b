#include "serial/port_directory.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <algorithm>

namespace serial {
namespace {

constexpr char kPortsVariable[] = "PMTEST_PORTS";

bool IsAdapter(const QString& name) {
    return name.startsWith("ttyUSB") || name.startsWith("ttyACM");
}

QString DescribeSystemPort(const QSerialPortInfo& info) {
    QStringList parts;
    if (!info.description().isEmpty())
        parts << info.description();
    if (!info.manufacturer().isEmpty())
        parts << info.manufacturer();
    return parts.isEmpty() ? QStringLiteral("serial port") : parts.join(", ");
}

}  // namespace

bool NaturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const qulonglong na = a.mid(i, ei - i).toULongLong();
            const qulonglong nb = b.mid(j, ej - j).toULongLong();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return (a.size() - i) < (b.size() - j);
}

namespace {

QList<PortEntry> NamedPorts() {
    QList<PortEntry> ports;
    const QString listed = qEnvironmentVariable(kPortsVariable);
    for (const QString& path : listed.split(':', Qt::SkipEmptyParts)) {
        ports.append({path, QStringLiteral("named in %1").arg(kPortsVariable)});
    }
    return ports;
}

}  // namespace

QList<PortEntry> ListPorts() {
    QList<PortEntry> ports = NamedPorts();

    QList<QSerialPortInfo> system = QSerialPortInfo::availablePorts();
    std::stable_sort(system.begin(), system.end(),
                     [](const QSerialPortInfo& x, const QSerialPortInfo& y) {
                         const bool ax = IsAdapter(x.portName());
                         const bool ay = IsAdapter(y.portName());
                         if (ax != ay)
                             return ax;
                         return NaturalLess(x.portName(), y.portName());
                     });
    for (const QSerialPortInfo& info : system) {
        const bool already = std::any_of(ports.begin(), ports.end(), [&](const PortEntry& e) {
            return e.path == info.systemLocation();
        });
        if (!already)
            ports.append({info.systemLocation(), DescribeSystemPort(info)});
    }
    return ports;
}

std::optional<PortEntry> DeviceForPort(int commPort) {
    // Asking the system for its ports takes milliseconds; a port named in the environment
    // needs no such look-up.
    if (const QList<PortEntry> named = NamedPorts(); commPort >= 1 && commPort <= named.size()) {
        return named[commPort - 1];
    }
    const QList<PortEntry> ports = ListPorts();
    if (commPort < 1 || commPort > ports.size())
        return std::nullopt;
    return ports[commPort - 1];
}

}  // namespace serial

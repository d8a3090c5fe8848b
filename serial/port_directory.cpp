#include "serial/port_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>

namespace serial {
namespace {

constexpr char kPortsVariable[] = "PMTEST_PORTS";
constexpr char kByIdVariable[] = "PMTEST_BY_ID_DIR";
constexpr char kByIdDir[] = "/dev/serial/by-id";
constexpr char kSysTty[] = "/sys/class/tty";

QString KernelName(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/")) ? path.mid(5) : path;
}

bool IsAdapter(const QString& kernelName) {
    return kernelName.startsWith(QStringLiteral("ttyUSB")) ||
           kernelName.startsWith(QStringLiteral("ttyACM"));
}

QString ReadAttribute(const QString& dir, const char* name) {
    QFile f(dir + '/' + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// What the USB device behind a tty says of itself, from sysfs.
struct UsbText {
    QString product;
    QString serial;
};

UsbText UsbTextOf(const QString& kernelName) {
    QString dir =
        QFileInfo(QStringLiteral("%1/%2/device").arg(kSysTty, kernelName)).canonicalFilePath();
    for (int up = 0; !dir.isEmpty() && up < 4; ++up) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")))
            return {ReadAttribute(dir, "product"), ReadAttribute(dir, "serial")};
        dir = QFileInfo(dir).path();
    }
    return {};
}

// A by-id name, e.g. usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0: the bus, then vendor,
// model and serial number with blanks as '_', then the interface. Where vendor and model
// end cannot be told from the name, so both are kept; where no serial number was given the
// name ends with the model, so a last part without a digit is taken as model.
UsbText UsbTextOfById(const QString& name) {
    static const QRegularExpression interface(QStringLiteral("-if[0-9]+(-port[0-9]+)?$"));
    QString rest = name;
    rest.remove(interface);
    if (const qsizetype dash = rest.indexOf('-'); dash >= 0)
        rest = rest.mid(dash + 1);
    QStringList parts = rest.split('_', Qt::SkipEmptyParts);
    UsbText text;
    if (parts.size() >= 3 &&
        std::any_of(parts.last().begin(), parts.last().end(), [](QChar c) { return c.isDigit(); }))
        text.serial = parts.takeLast();
    text.product = parts.join(' ');
    return text;
}

struct Found {
    PortEntry entry;
    bool adapter = false;
};

QList<Found> Adapters(QStringList& targets) {
    QList<Found> found;
    // An empty value names no folder; QDir would read the current one.
    const QString dir = qEnvironmentVariableIsEmpty(kByIdVariable)
                            ? QString::fromLatin1(kByIdDir)
                            : qEnvironmentVariable(kByIdVariable);
    const QFileInfoList links = QDir(dir).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.canonicalFilePath();
        if (target.isEmpty())
            continue;  // a link left behind by an adapter that has gone
        UsbText text = UsbTextOf(KernelName(target));
        if (text.product.isEmpty())
            text = UsbTextOfById(link.fileName());
        targets << target;
        found.append(
            {{target, text.product, QStringLiteral("by-id:") + link.fileName(), text.serial, true},
             true});
    }
    return found;
}

// Serial ports that udev gives no by-id name: built-in UARTs, and adapters on a machine
// without udev. A tty with a device behind it; of the serial core's ports only those with
// a UART (type 0 is a port slot with nothing there).
QList<Found> OtherPorts(const QStringList& adapterTargets) {
    QList<Found> found;
    const QString sys = QString::fromLatin1(kSysTty);
    for (const QString& name : QDir(sys).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString dir = sys + '/' + name;
        if (!QFileInfo::exists(dir + QStringLiteral("/device")))
            continue;
        if (ReadAttribute(dir, "type") == QStringLiteral("0"))
            continue;
        const QString path = QStringLiteral("/dev/") + name;
        if (adapterTargets.contains(path) || !QFileInfo::exists(path))
            continue;
        const UsbText text = UsbTextOf(name);
        found.append({{path, text.product, path, text.serial, true}, IsAdapter(name)});
    }
    return found;
}

QList<PortEntry> SystemPorts() {
    QStringList targets;
    QList<Found> found = Adapters(targets);
    found += OtherPorts(targets);
    std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        if (x.adapter != y.adapter)
            return x.adapter;
        return NaturalLess(KernelName(x.entry.path), KernelName(y.entry.path));
    });
    QList<PortEntry> ports;
    for (const Found& f : found)
        ports.append(f.entry);
    return ports;
}

PortEntry Named(const QString& path, const QString& description) {
    return {path, description, path, {}, true, true};
}

QList<PortEntry> NamedPorts() {
    QList<PortEntry> ports;
    const QString listed = qEnvironmentVariable(kPortsVariable);
    for (const QString& path : listed.split(':', Qt::SkipEmptyParts))
        ports.append(Named(path, QStringLiteral("由 %1 指定").arg(kPortsVariable)));
    return ports;
}

}  // namespace

QList<PortEntry> PortDirectory::named() const {
    QList<PortEntry> ports = NamedPorts();
    if (!first_.isEmpty())
        ports.prepend(Named(first_, QStringLiteral("命令行指定")));
    return ports;
}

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

QList<PortEntry> PortDirectory::ports() {
    for (PortEntry& k : known_)
        k.present = false;
    for (const PortEntry& now : SystemPorts()) {
        auto same = std::find_if(known_.begin(), known_.end(),
                                 [&](const PortEntry& k) { return k.identity == now.identity; });
        // A device first seen before udev named it keeps its number under the new name.
        if (same == known_.end())
            same = std::find_if(known_.begin(), known_.end(), [&](const PortEntry& k) {
                return !k.present && k.identity == k.path && k.path == now.path;
            });
        if (same == known_.end())
            known_.append(now);
        else
            *same = now;
    }

    QList<PortEntry> ports = named();
    const qsizetype namedCount = ports.size();
    for (const PortEntry& k : known_) {
        const bool listed = std::any_of(ports.begin(), ports.begin() + namedCount,
                                        [&](const PortEntry& e) { return e.path == k.path; });
        if (!(listed && k.present))
            ports.append(k);
    }
    return ports;
}

std::optional<PortEntry> PortDirectory::deviceForPort(int commPort) {
    // A port named in the environment needs no look-up of the machine's ports.
    if (const QList<PortEntry> given = named(); commPort >= 1 && commPort <= given.size())
        return given[commPort - 1];
    const QList<PortEntry> all = ports();
    if (commPort < 1 || commPort > all.size())
        return std::nullopt;
    return all[commPort - 1];
}

std::optional<PortEntry> PortDirectory::find(const QString& identity) {
    for (const PortEntry& e : ports())
        if (e.present && e.identity == identity)
            return e;
    return std::nullopt;
}

QList<PortEntry> ListPorts() {
    return PortDirectory().ports();
}

QString DescribePort(const std::optional<PortEntry>& entry) {
    if (!entry)
        return QStringLiteral("无设备");
    QStringList parts;
    if (entry->present)
        parts << entry->path;
    if (!entry->description.isEmpty())
        parts << entry->description;
    if (!entry->serialNumber.isEmpty())
        parts << QStringLiteral("序列号 ") + entry->serialNumber;
    if (!entry->present)
        parts << QStringLiteral("已拔出");
    return parts.join(QStringLiteral(" · "));
}

}  // namespace serial

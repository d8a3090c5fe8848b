/*
 * Turns one command-line argument into port-and-address pairs, and formats such a pair as text.
 * The argument is split at its last '@', and what follows decides between one sensor at the
 * default address, an address list and an error. A list must have the right shape before its
 * numbers are converted and checked for range, order and repeats. The first failure sets error and
 * returns no list, so a caller never gets part of one.
 */
#include "exchange/sensor_list.h"

#include <QRegularExpression>

namespace exchange {
namespace {

// Digits, ranges and commas after the last '@'.
const QRegularExpression& AddressListPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$"));
    return pattern;
}

// Writes out only on success. toInt() also fails on overflow, so a digit string too long for an
// int is refused like 248.
bool InRange(const QString& text, int& out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < kFirstRigAddress || value > kLastRigAddress)
        return false;
    out = value;
    return true;
}

}  // namespace

std::optional<QList<SensorAt>> ParseSensorList(const QString& text, int defaultAddress,
                                               QString& error) {
    const qsizetype at = text.lastIndexOf('@');
    const QString port = at < 0 ? text : text.left(at);
    if (port.trimmed().isEmpty()) {
        error = QStringLiteral("'%1' names no port: give PORT or PORT@ADDRESS").arg(text);
        return std::nullopt;
    }
    const QString list = at < 0 ? QString() : text.mid(at + 1);
    // A path with an '@' of its own, followed by no address.
    static const QRegularExpression addressCharacters(QStringLiteral("^[0-9,-]*$"));
    // "/dev/a@b" has a letter after the '@', so the whole text is the port. "/dev/a@" has nothing
    // there and goes on, to be refused by the list pattern.
    if (at < 0 || (!list.isEmpty() && !addressCharacters.match(list).hasMatch()))
        return QList<SensorAt>{{text, defaultAddress}};
    if (!AddressListPattern().match(list).hasMatch()) {
        error = QStringLiteral(
                    "'%1': '%2' is not an address list such as 3, 1,2,5 or 1-8 (addresses %3 "
                    "to %4)")
                    .arg(text, list)
                    .arg(kFirstRigAddress)
                    .arg(kLastRigAddress);
        return std::nullopt;
    }
    QList<SensorAt> sensors;
    for (const QString& item : list.split(',')) {
        // A lone address is a range of one: "7" splits into a single item that is both front and
        // back, "1-4" into 1 and 4.
        const QStringList ends = item.split('-');
        int first = 0;
        int last = 0;
        if (!InRange(ends.front(), first) || !InRange(ends.back(), last)) {
            error = QStringLiteral("'%1': address %2 is not from %3 to %4")
                        .arg(text, !InRange(ends.front(), first) ? ends.front() : ends.back())
                        .arg(kFirstRigAddress)
                        .arg(kLastRigAddress);
            return std::nullopt;
        }
        if (first > last) {
            error = QStringLiteral("'%1': the range %2 runs backwards").arg(text, item);
            return std::nullopt;
        }
        for (int a = first; a <= last; ++a) {
            const SensorAt sensor{port, a};
            // Overlaps count as repeats: "1-4,3" is refused at 3.
            if (sensors.contains(sensor)) {
                error = QStringLiteral("'%1': address %2 is named twice").arg(text).arg(a);
                return std::nullopt;
            }
            sensors << sensor;
        }
    }
    return sensors;
}

QString SensorName(const QString& port, int address) {
    return QStringLiteral("%1@%2").arg(port).arg(address);
}

}  // namespace exchange

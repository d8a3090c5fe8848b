/*
 * Turns a settings text into line settings, and a baud rate back into such a text. One bad part
 * refuses the whole text.
 */
#include "serial/line_settings.h"

#include <QStringList>

namespace serial {

std::optional<LineSettings> ParseLineSettings(const QString& text) {
    const QStringList parts = text.split(',');
    // Empty parts count: "9600,,8,1" has four and is refused at the parity instead.
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baudRate <= 0)
        return std::nullopt;

    const QString parity = parts[1].trimmed().toUpper();
    if (parity == "N") {
        s.parity = QSerialPort::NoParity;
    } else if (parity == "E") {
        s.parity = QSerialPort::EvenParity;
    } else if (parity == "O") {
        s.parity = QSerialPort::OddParity;
    } else {
        return std::nullopt;
    }

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    // The enum's values are the bit counts themselves, 5 to 8, so the range check above makes this
    // cast valid.
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == "1") {
        s.stopBits = QSerialPort::OneStop;
    } else if (stop == "2") {
        s.stopBits = QSerialPort::TwoStop;
    } else {
        return std::nullopt;
    }
    return s;
}

// The rate goes in unchecked: 0 gives "0,N,8,1", which ParseLineSettings refuses.
QString SettingsTextFor(int baudRate) {
    return QString::number(baudRate) + ",N,8,1";
}

}  // namespace serial

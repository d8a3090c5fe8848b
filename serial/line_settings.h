#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

namespace serial {

// A settings text such as "9600,N,8,1": baud rate, parity, data bits, stop bits.
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

std::optional<LineSettings> ParseLineSettings(const QString& text);

// The one settings text the tool uses: the rate followed by ",N,8,1".
QString SettingsTextFor(int baudRate);

}  // namespace serial

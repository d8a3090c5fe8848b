#pragma once

#include <QString>

#include "serial/serial_port.h"
#include "words/port_words.h"

namespace form {

// A message about the port: its own text, and on a second line why the port is not open
// (missing, no permission, held by another program, hung up), when the control knows.
inline QString WithPortReason(const QString& text, const serial::SerialPort& port) {
    const QString reason = words::PortFailureText(port.failure(), words::Wording::Translated);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

}  // namespace form

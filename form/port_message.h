#pragma once

#include <QString>

#include "serial/open_failure.h"
#include "serial/serial_port.h"

namespace form {

// A message about the port: its own text, and on a second line why the port is not open
// (missing, no permission, held by another program, hung up), when the control knows.
inline QString WithPortReason(const QString& text, const serial::SerialPort& port) {
    const QString reason = serial::FailureLine(port.failure());
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

}  // namespace form

#pragma once

#include <QLoggingCategory>

namespace serial {

// The line as a developer follows it: ports opened, closed and refused, hang-ups. Off unless
// QT_LOGGING_RULES switches it on ("pmtest.serial.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcSerial)

}  // namespace serial

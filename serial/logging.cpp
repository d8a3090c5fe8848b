#include "serial/logging.h"

namespace serial {

// Warnings only by default: each debug line costs one test of the category when off.
Q_LOGGING_CATEGORY(lcSerial, "pmtest.serial", QtWarningMsg)

}  // namespace serial

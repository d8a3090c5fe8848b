#include "record/logging.h"

namespace record {

// Warnings only by default: each debug line costs one test of the category when off.
Q_LOGGING_CATEGORY(lcRecord, "pmtest.record", QtWarningMsg)

}  // namespace record

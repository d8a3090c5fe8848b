#include "exchange/logging.h"

namespace exchange {

// Warnings only by default: each debug line costs one test of the category when off.
Q_LOGGING_CATEGORY(lcExchange, "pmtest.exchange", QtWarningMsg)

}  // namespace exchange

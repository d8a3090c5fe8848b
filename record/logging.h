#pragma once

#include <QLoggingCategory>

namespace record {

// Each exchange's end and verdict ("pmtest.exchange"), and the record's file opened, closed
// and failed ("pmtest.record"). Off unless QT_LOGGING_RULES switches them on.
Q_DECLARE_LOGGING_CATEGORY(lcExchange)
Q_DECLARE_LOGGING_CATEGORY(lcRecord)

}  // namespace record

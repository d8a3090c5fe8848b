#pragma once

#include <QLoggingCategory>

namespace record {

// The record's file opened, closed and failed ("pmtest.record"). Off unless QT_LOGGING_RULES
// switches it on.
Q_DECLARE_LOGGING_CATEGORY(lcRecord)

}  // namespace record

#pragma once

#include <QLoggingCategory>

namespace exchange {

// Each exchange's end and verdict ("pmtest.exchange"). Off unless QT_LOGGING_RULES switches
// it on.
Q_DECLARE_LOGGING_CATEGORY(lcExchange)

}  // namespace exchange

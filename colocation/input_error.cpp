/*
 * Turns an input error into one line of text, without a line number of 0.
 */
#include "colocation/input_error.h"

namespace colocation {

QString InputError::text() const {
    if (line > 0) {
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
    }
    return QStringLiteral("%1: %2").arg(file, reason);
}

}  // namespace colocation

/*
 * Turns text into numbers, giving nothing when it is malformed or out of range, so that callers
 * word their own error.
 */
#include "checked_number.h"

#include <cmath>

namespace pmcli {

std::optional<double> FiniteNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> NumberWithin(const QString& text, double low, double high) {
    const std::optional<double> value = FiniteNumber(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

std::optional<qint64> WholeWithin(const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    // Base 10, so "0x10" and "5.0" are refused, and digits too many for 64 bits clear ok.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace pmcli

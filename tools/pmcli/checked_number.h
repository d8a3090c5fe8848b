#pragma once

#include <QString>
#include <optional>

namespace pmcli {

// Numbers a user gives. QString::toDouble takes "nan" and "inf", and NaN compares false
// with every bound, so finiteness is asked first and every number passes through here.

// A finite number, or nothing.
std::optional<double> FiniteNumber(const QString& text);
// A finite number within [low, high], or nothing.
std::optional<double> NumberWithin(const QString& text, double low, double high);
// A whole number within [low, high] in decimal digits, or nothing.
std::optional<qint64> WholeWithin(const QString& text, qint64 low, qint64 high);

}  // namespace pmcli

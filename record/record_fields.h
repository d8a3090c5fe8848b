#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "exchange/exchange.h"

// The texts of a record's fields, shared by the CSV record and the JSON lines: the same
// exchange reads the same in both.
namespace record {

// UTC, ISO 8601 with milliseconds and Z: 2026-12-31T11:07:40.123Z.
QString TimeText(const QDateTime& time);
// Upper-case hex, blank-separated, no blank at either end.
QString HexText(const std::vector<std::uint8_t>& bytes);
// Milliseconds with three decimals and '.', whatever the locale; empty without a latency.
QString LatencyText(const std::optional<double>& ms);
// A quantity's value with '.' as decimal point, as the window shows it; empty when the
// exchange decoded none.
QString ValueText(const exchange::Exchange& exchange, modbus::Quantity quantity);

}  // namespace record

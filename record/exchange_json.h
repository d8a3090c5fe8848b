#pragma once

#include <QJsonObject>

#include "exchange/exchange.h"

namespace record {

// A latency as JSON gives it: milliseconds to the microsecond, as the CSV record has them,
// not the seventeen digits of a double.
double LatencyForJson(double ms);

// One exchange with the record's fields under the CSV header's names. Numbers are JSON
// numbers (baud, address, function, latency_ms, the four values); a field the exchange does
// not have is null; the texts read as in the CSV record.
QJsonObject ExchangeToJson(const exchange::Exchange& exchange);

}  // namespace record

#pragma once

#include <QJsonObject>
#include <QString>

#include "exchange/exchange.h"

namespace pmcli {

enum class Format { Text, Csv, Json };

// One exchange for people: its time, the values with units and the latency, or the
// verdict's key and text when it is not good.
QString ExchangeText(const exchange::Exchange& exchange);
// A JSON object on one line.
QString JsonLine(const QJsonObject& object);

// A value in tenths with '.' as the decimal point: 123 gives 12.3, 120 gives 12.
QString TenthsText(std::uint16_t tenths);

}  // namespace pmcli

#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "modbus/exchange_judge.h"

namespace pmcli {

// --limit NAME=MIN:MAX, in the quantity's unit.
struct Limit {
    modbus::Quantity quantity = modbus::Quantity::Pm25;
    double min = 0;
    double max = 0;
};

// "pm25", "pm10", "temperature", "humidity", in register order.
QString QuantityName(modbus::Quantity quantity);
QString QuantityUnit(modbus::Quantity quantity);
std::optional<Limit> ParseLimit(const QString& text);

// How near a value lies to its limits: negative outside, 0 on a limit, up to 0.5 in the
// middle (the distance to the nearer limit over the width).
double Margin(const Limit& limit, double value);

}  // namespace pmcli

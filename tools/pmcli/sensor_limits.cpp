/*
 * Parses limits, names quantities and measures how far a value lies from its limits. The tables
 * are indexed by Quantity, so a name's position also gives its quantity.
 */
#include "sensor_limits.h"

#include <algorithm>
#include <array>

#include "checked_number.h"

namespace pmcli {
namespace {

// Both tables must keep the enumerators' order.
constexpr std::array<const char*, modbus::kQuantities> kNames{"pm25", "pm10", "temperature",
                                                              "humidity"};
constexpr std::array<const char*, modbus::kQuantities> kUnits{"µg/m³", "µg/m³", "°C", "%RH"};

}  // namespace

QString QuantityName(modbus::Quantity quantity) {
    return QString::fromLatin1(kNames[static_cast<std::size_t>(quantity)]);
}

QString QuantityUnit(modbus::Quantity quantity) {
    return QString::fromUtf8(kUnits[static_cast<std::size_t>(quantity)]);
}

std::optional<Limit> ParseLimit(const QString& text) {
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    const QString name = text.left(equals).trimmed().toLower();
    const QStringList bounds = text.mid(equals + 1).split(':');
    if (bounds.size() != 2)
        return std::nullopt;
    Limit limit;
    // Comparing with a std::string compares the characters, not the pointers.
    const auto found = std::find(kNames.begin(), kNames.end(), name.toStdString());
    if (found == kNames.end())
        return std::nullopt;
    limit.quantity = static_cast<modbus::Quantity>(found - kNames.begin());
    const std::optional<double> min = FiniteNumber(bounds[0]);
    const std::optional<double> max = FiniteNumber(bounds[1]);
    // Equal bounds are allowed and give a limit of zero width.
    if (!min || !max || *min > *max)
        return std::nullopt;
    limit.min = *min;
    limit.max = *max;
    return limit;
}

double Margin(const Limit& limit, double value) {
    const double width = limit.max - limit.min;
    const double nearer = std::min(value - limit.min, limit.max - value);
    // For 10:30, 15 gives 5 / 20 = 0.25 and 35 gives -5 / 20 = -0.25. At zero width the distance
    // stays undivided, avoiding a division by zero.
    return width > 0 ? nearer / width : (nearer >= 0 ? 0.0 : nearer);
}

}  // namespace pmcli

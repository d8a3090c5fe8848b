/*
 * Holds the rules for putting a rig together and reading it back. Rig::add() groups sensors under
 * their port in order of arrival, and keys() numbers them in that same order. limitsFor() merges a
 * sensor's own limits with the rig's, and the quantity names are converted both ways from one
 * table.
 */
#include "exchange/rig.h"

#include <cmath>

namespace exchange {

QString QuantityKey(modbus::Quantity quantity) {
    switch (quantity) {
        case modbus::Quantity::Pm25:
            return QStringLiteral("pm25");
        case modbus::Quantity::Pm10:
            return QStringLiteral("pm10");
        case modbus::Quantity::Temperature:
            return QStringLiteral("temperature");
        case modbus::Quantity::Humidity:
            return QStringLiteral("humidity");
    }
    return {};
}

// Tries QuantityKey() on each value from 0 up to kQuantities, so the enumerators must stay
// consecutive from 0. The match is case-sensitive.
std::optional<modbus::Quantity> QuantityForKey(const QString& key) {
    for (int q = 0; q < modbus::kQuantities; ++q) {
        const auto quantity = static_cast<modbus::Quantity>(q);
        if (key == QuantityKey(quantity))
            return quantity;
    }
    return std::nullopt;
}

// "0:35" gives 0 and 35, and spaces around either number are allowed. "35" and "1:2:3" split into
// one and three parts and are refused. Equal ends are accepted.
std::optional<QuantityLimit> ParseQuantityLimit(modbus::Quantity quantity, const QString& text) {
    const QStringList ends = text.split(':');
    if (ends.size() != 2)
        return std::nullopt;
    bool minOk = false;
    bool maxOk = false;
    const double min = ends[0].trimmed().toDouble(&minOk);
    const double max = ends[1].trimmed().toDouble(&maxOk);
    // NaN fails every comparison, so it is refused by name.
    if (!minOk || !maxOk || !std::isfinite(min) || !std::isfinite(max) || !(min <= max))
        return std::nullopt;
    return QuantityLimit{quantity, min, max};
}

// The settings count only when the port is new; a further sensor on a known port leaves its baud,
// interval and timeout as they are.
bool Rig::add(const SensorAt& sensor, const QString& label, int baud, int intervalMs,
              int timeoutMs) {
    for (RigPort& port : ports) {
        if (port.port != sensor.port)
            continue;
        for (const RigSensor& s : port.sensors) {
            if (s.address == sensor.address)
                return false;
        }
        port.sensors << RigSensor{sensor.address, label, {}};
        return true;
    }
    ports << RigPort{
        sensor.port, baud, intervalMs, timeoutMs, {RigSensor{sensor.address, label, {}}}};
    return true;
}

int Rig::sensorCount() const {
    int n = 0;
    for (const RigPort& port : ports)
        n += static_cast<int>(port.sensors.size());
    return n;
}

QList<SensorKey> Rig::keys() const {
    QList<SensorKey> keys;
    for (int p = 0; p < ports.size(); ++p) {
        // The list's size before the append is the index: ports with 2 and 1 sensors get 0, 1 and
        // 2.
        for (const RigSensor& s : ports[p].sensors)
            keys << SensorKey{static_cast<int>(keys.size()), p, ports[p].port, s.address, s.label};
    }
    return keys;
}

// sensorIndex is the place within the port, not SensorKey::index, and both indexes must be in
// range. A sensor's pm25 of 0:35 hides the rig's 0:50, while a rig limit on humidity is added.
QList<QuantityLimit> Rig::limitsFor(int portIndex, int sensorIndex) const {
    QList<QuantityLimit> result = ports.at(portIndex).sensors.at(sensorIndex).limits;
    for (const QuantityLimit& limit : limits) {
        bool own = false;
        for (const QuantityLimit& mine : result)
            own = own || mine.quantity == limit.quantity;
        if (!own)
            result << limit;
    }
    return result;
}

}  // namespace exchange

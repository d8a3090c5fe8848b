#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "exchange/sensor_list.h"
#include "modbus/exchange_judge.h"

namespace exchange {

// What a rig asks of one quantity, in its unit: MIN <= value <= MAX.
struct QuantityLimit {
    modbus::Quantity quantity = modbus::Quantity::Pm25;
    double min = 0;
    double max = 0;
};

// "pm25", "pm10", "temperature", "humidity", as rig files and the command line name them.
QString QuantityKey(modbus::Quantity quantity);
std::optional<modbus::Quantity> QuantityForKey(const QString& key);
// "MIN:MAX", two finite numbers with MIN <= MAX.
std::optional<QuantityLimit> ParseQuantityLimit(modbus::Quantity quantity, const QString& text);

struct RigSensor {
    int address = 1;
    QString label;                // empty: the sensor goes by PORT@ADDRESS
    QList<QuantityLimit> limits;  // its own, before the rig's
};

struct RigPort {
    QString port;  // a device path or COMn
    int baud = 9600;
    // From the start of one round over the port's sensors (each polled once, in turn) to the
    // next; a round that takes longer is followed at once.
    int intervalMs = 1000;
    int timeoutMs = 1000;  // the deadline of one exchange
    QList<RigSensor> sensors;
};

// Which sensor an exchange came from, as every output names it.
struct SensorKey {
    int index = -1;      // its place among all of the rig's sensors, port by port
    int portIndex = -1;  // its port's place in Rig::ports
    QString port;
    int address = 0;
    QString label;
    // The label, or PORT@ADDRESS without one.
    QString name() const { return label.isEmpty() ? SensorName(port, address) : label; }
};

// Ports and the sensors on them. A front end builds one from a rig file (ReadRigFile), from
// command-line arguments (ParseSensorList, add()) or both, then hands it to a RigScheduler.
struct Rig {
    QList<RigPort> ports;
    QList<QuantityLimit> limits;  // for every sensor that gives none of its own for a quantity

    // Adds a sensor to its port, making the port (with these settings) when it is new. False
    // when the rig has it already.
    bool add(const SensorAt& sensor, const QString& label = {}, int baud = 9600,
             int intervalMs = 1000, int timeoutMs = 1000);
    int sensorCount() const;
    // All sensors, port by port, in the order they are polled on each port.
    QList<SensorKey> keys() const;
    // The limits that hold for one sensor: its own, then the rig's for the other quantities.
    QList<QuantityLimit> limitsFor(int portIndex, int sensorIndex) const;
};

}  // namespace exchange

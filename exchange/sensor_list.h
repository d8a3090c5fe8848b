#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace exchange {

// The addresses a rig polls: the MODBUS range, without the broadcast and the reserved ones.
constexpr int kFirstRigAddress = 1;
constexpr int kLastRigAddress = 247;

// One sensor named on a command line: the port it hangs on and its device address.
struct SensorAt {
    QString port;
    int address = 1;
    bool operator==(const SensorAt&) const = default;
};

// Reads "PORT", "PORT@3", "PORT@1,2,5", "PORT@1-8" (and mixes: "PORT@1-4,7"). A PORT alone is
// the sensor at defaultAddress. Only the text after the last '@' is taken for addresses, so a
// device path may hold an '@' of its own when it names no address. On a bad argument, error
// names it and says why. A front end calls it once per argument and feeds the result to
// Rig::add().
std::optional<QList<SensorAt>> ParseSensorList(const QString& text, int defaultAddress,
                                               QString& error);

// "PORT@ADDRESS", the name of a sensor without a label.
QString SensorName(const QString& port, int address);

}  // namespace exchange

#pragma once

#include <QStringList>

#include "sensor.h"

namespace testing_support {

// The simulated sensor's standard values, those of the worked example: PM2.5 12.3, PM10 20,
// temperature 27, humidity 60, in tenths as the registers hold them.
inline const pmsim::Measurements kStandardValues{123, 200, 270, 600};
// The same values as the window's four value boxes show them (with a '.' separator).
inline const QStringList kStandardTexts = {"12.3", "20", "27", "60"};

// A sensor that always answers the standard values.
inline pmsim::SensorConfig StandardSensor() {
    pmsim::SensorConfig s;
    s.fixed = kStandardValues;
    return s;
}

}  // namespace testing_support

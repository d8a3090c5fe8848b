#pragma once

#include <array>
#include <cstdint>

namespace modbus {

// The highest value of each quantity the sensor can measure, in tenths, in register order
// (PM2.5 999.9 µg/m³, PM10 1999.9 µg/m³, temperature 125 °C, humidity 100 %RH). The
// registers are unsigned, so a temperature below its lowest, -40 °C, cannot be sent.
constexpr std::array<std::uint16_t, 4> kRangeMaxTenths{9999, 19999, 1250, 1000};

}  // namespace modbus

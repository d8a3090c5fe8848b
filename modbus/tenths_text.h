#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modbus {

// A register's value in tenths as decimal text: no exponent, no trailing zeros, and no
// separator for whole numbers (123 gives 12.3, 120 gives 12, 5 gives 0.5).
std::string FormatTenths(std::uint16_t tenths, std::string_view decimalSeparator);

}  // namespace modbus

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The one place where the texts of the window's fields and counters become numbers.
namespace modbus {

// A text is numeric when it holds, between optional blanks, an optional sign, digits with an
// optional decimal point and fraction (or a point and a fraction), and an optional exponent,
// and its value is finite. An empty text is not numeric. The decimal point is always '.'.
std::optional<double> ParseNumber(std::string_view text);

// The value of a numeric text, 0 for any other (how counter captions are read).
double NumberOrZero(std::string_view text);

// The largest whole number not greater than v: 2.7 gives 2, -0.5 gives -1.
double IntegerPart(double v);

// The nearest whole number, a half going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double RoundHalfEven(double v);

// A whole number that fits a frame byte, or nothing.
std::optional<std::uint8_t> ToFrameByte(double whole);

}  // namespace modbus

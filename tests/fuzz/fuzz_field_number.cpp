// Any text typed into a field: a numeric one converts to a finite value whose integer part and
// rounding behave; none throws or reads out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "modbus/field_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = modbus::ParseNumber(text);
    if (!value) {
        if (modbus::NumberOrZero(text) != 0)
            std::abort();
        return 0;
    }
    if (!std::isfinite(*value))
        std::abort();
    const double whole = modbus::IntegerPart(*value);
    // Past 2^53 every double is whole and whole + 1 rounds back to whole.
    if (whole > *value || (whole + 1 > whole && *value >= whole + 1))
        std::abort();
    const double rounded = modbus::RoundHalfEven(*value);
    if (std::fabs(rounded - *value) > 0.5)
        std::abort();
    if (const auto byte = modbus::ToFrameByte(whole); byte && *byte != whole)
        std::abort();
    return 0;
}

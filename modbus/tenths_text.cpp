#include "modbus/tenths_text.h"

namespace modbus {

std::string FormatTenths(std::uint16_t tenths, std::string_view decimalSeparator) {
    std::string text = std::to_string(tenths / 10);
    if (const int fraction = tenths % 10; fraction != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + fraction);
    }
    return text;
}

}  // namespace modbus

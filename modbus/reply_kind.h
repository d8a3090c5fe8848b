#pragma once

#include <cstdint>

namespace modbus {

// The reply a sender awaits. Any other value shows the bytes and decodes nothing.
enum class ReplyKind : std::int16_t {
    None = 0,
    Measurement = 1,
    AddressChange = 5,
    AddressRead = 6,
};

// The four value boxes a measurement fills, in register order.
constexpr int kValueBoxes = 4;

}  // namespace modbus

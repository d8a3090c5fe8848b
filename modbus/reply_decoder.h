#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace modbus {

// The reply a sender awaits. Any other value shows the bytes and decodes nothing.
enum class ReplyKind : std::int16_t {
    None = 0,
    Measurement = 1,
    AddressChange = 5,
    AddressRead = 6,
};

constexpr int kValueBoxes = 4;

// What a reply changes in the window.
struct ReplyEffects {
    // The register value, in tenths, for each of the four value boxes that gets one.
    std::array<std::optional<std::uint16_t>, kValueBoxes> values{};
    // The boxes whose text turns black: chosen by the register counter alone, without the
    // start register's offset.
    std::array<bool, kValueBoxes> black{};
    // The device address for the two address boxes.
    std::optional<std::uint8_t> address;
};

// Decodes a reply from exactly the bytes given; it never reads past them, so a short reply
// yields the registers it holds completely and nothing built from missing bytes.
// startRegister is the integer part of the start register's text (0 when it is not numeric).
ReplyEffects DecodeReply(std::span<const std::uint8_t> bytes, ReplyKind kind, double startRegister);

// A register's value in tenths as decimal text: no exponent, no trailing zeros, and no
// separator for whole numbers (123 gives 12.3, 120 gives 12, 5 gives 0.5).
std::string FormatTenths(std::uint16_t tenths, std::string_view decimalSeparator);

}  // namespace modbus

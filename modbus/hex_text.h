#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace modbus {

// Two upper-case hex digits, with a leading 0 below 16.
std::string FormatHex(std::uint8_t bb);

// A sent frame as the window shows it: each byte's hex text followed by one blank.
std::string SentFrameText(std::span<const std::uint8_t> frame);

// Received bytes as the window shows them: one blank before each byte's hex text.
std::string ReceivedBytesText(std::span<const std::uint8_t> bytes);

}  // namespace modbus

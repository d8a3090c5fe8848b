/*
 * Writes bytes as hex text through one shared helper. The sent and received forms differ only in
 * the side of the blank, and empty input gives an empty text.
 */
#include "modbus/hex_text.h"

namespace modbus {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint8_t b) {
    // The high half comes first: 0x2C gives "2C".
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
}

}  // namespace

std::string FormatHex(std::uint8_t bb) {
    std::string text;
    AppendHex(text, bb);
    return text;
}

std::string SentFrameText(std::span<const std::uint8_t> frame) {
    std::string text;
    // Three characters per byte, so the text is allocated once.
    text.reserve(frame.size() * 3);
    for (std::uint8_t b : frame) {
        AppendHex(text, b);
        text += ' ';
    }
    return text;
}

std::string ReceivedBytesText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        text += ' ';
        AppendHex(text, b);
    }
    return text;
}

}  // namespace modbus

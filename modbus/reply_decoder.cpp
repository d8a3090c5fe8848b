/*
 * Translates reply bytes into effects on the window without touching a control. DecodeReply picks
 * the reading by the awaited kind, and bytes that are missing leave their effects empty.
 * FormatTenths makes the text for a decoded value.
 */
#include "modbus/reply_decoder.h"

namespace modbus {
namespace {

constexpr std::size_t kByteCountIndex = 2;
constexpr std::size_t kFirstDataIndex = 3;
constexpr std::size_t kAddressChangeIndex = 3;
constexpr std::size_t kAddressReadIndex = 0;
// The sensor sends FF FF for a value it does not have.
constexpr std::uint16_t kNoValue = 0xFFFF;

// The box number is tested as a double because it comes from a typed start register and may be
// huge; converting such a number to an index first would be undefined.
bool IsValueBox(double box) {
    return box >= 0 && box < kValueBoxes;
}

void DecodeMeasurement(std::span<const std::uint8_t> bytes, double startRegister,
                       ReplyEffects& effects) {
    if (bytes.size() <= kByteCountIndex)
        return;
    const std::size_t byteCount = bytes[kByteCountIndex];
    // Start register 0 and 1 both put register 0 in the first box.
    const double offset = startRegister == 0 ? 0 : (startRegister - 1) * 2;
    // The count comes from the reply itself, and an odd last byte is ignored.
    const std::size_t registers = byteCount / 2;
    for (std::size_t k = 0; k < registers; ++k) {
        const std::size_t hi = kFirstDataIndex + 2 * k;
        // The announced count may exceed what arrived. With 8 bytes, registers 0 and 1 use indexes
        // 3 to 6, and register 2 would need 7 and 8, so the loop ends there.
        if (hi + 1 >= bytes.size())
            break;  // the reply ends inside this register
        std::uint16_t value = static_cast<std::uint16_t>(bytes[hi] << 8 | bytes[hi + 1]);
        if (value == kNoValue)
            value = 0;
        const double box = offset + static_cast<double>(k);
        if (IsValueBox(box))
            effects.values[static_cast<std::size_t>(box)] = value;
        // A reply can announce more registers than there are boxes, so the index is limited.
        if (k < kValueBoxes)
            effects.black[k] = true;
    }
}

}  // namespace

ReplyEffects DecodeReply(std::span<const std::uint8_t> bytes, ReplyKind kind,
                         double startRegister) {
    ReplyEffects effects;
    switch (kind) {
        case ReplyKind::Measurement:
            DecodeMeasurement(bytes, startRegister, effects);
            break;
        case ReplyKind::AddressChange:
            // Index 3 exists only from four bytes on; a shorter reply reports no address.
            if (bytes.size() > kAddressChangeIndex)
                effects.address = bytes[kAddressChangeIndex];
            break;
        case ReplyKind::AddressRead:
            if (bytes.size() > kAddressReadIndex)
                effects.address = bytes[kAddressReadIndex];
            break;
        case ReplyKind::None:
            break;
    }
    return effects;
}

std::string FormatTenths(std::uint16_t tenths, std::string_view decimalSeparator) {
    std::string text = std::to_string(tenths / 10);
    // A zero fraction is left out: 305 gives 30.5 with a point as separator, 300 gives 30, and 5
    // gives 0.5.
    if (const int fraction = tenths % 10; fraction != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + fraction);
    }
    return text;
}

}  // namespace modbus

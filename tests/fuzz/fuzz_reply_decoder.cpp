// Any bytes, any awaited kind, any start register: the decoder reads only what it was given
// and yields only values built from complete registers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "modbus/reply_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const auto kind = static_cast<modbus::ReplyKind>(static_cast<std::int8_t>(data[0]) % 8);
    const double start = static_cast<std::int16_t>(data[1] << 8 | data[2]);
    const std::span<const std::uint8_t> reply(data + 3, size - 3);

    const modbus::ReplyEffects e = modbus::DecodeReply(reply, kind, start);
    for (std::size_t box = 0; box < e.values.size(); ++box) {
        if (!e.values[box])
            continue;
        if (kind != modbus::ReplyKind::Measurement || reply.size() < 5)
            std::abort();
        // Whichever register gave it, its two bytes lay inside the reply.
        bool found = false;
        for (std::size_t hi = 3; hi + 1 < reply.size() && hi + 1 <= 2u + reply[2]; hi += 2) {
            std::uint16_t v = static_cast<std::uint16_t>(reply[hi] << 8 | reply[hi + 1]);
            if (v == 0xFFFF)
                v = 0;
            found = found || v == *e.values[box];
        }
        if (!found)
            std::abort();
        const std::string text = modbus::FormatTenths(*e.values[box], ".");
        if (text.empty() || text.size() > 6)
            std::abort();
    }
    if (e.address && kind != modbus::ReplyKind::AddressRead &&
        kind != modbus::ReplyKind::AddressChange) {
        std::abort();
    }
    return 0;
}

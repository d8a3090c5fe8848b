#pragma once

#include <cstdint>
#include <vector>

#include "modbus/reply_kind.h"

namespace exchange {

// A request as it goes on the wire, with what it awaits and the length of its good reply.
struct SensorRequest {
    std::vector<std::uint8_t> frame;
    modbus::ReplyKind awaited = modbus::ReplyKind::None;
    int replyLength = 0;
};

// The four values: holding registers 0 to 3, as a standard eight-byte read.
SensorRequest ValuesRead(std::uint8_t address);
// One register, to learn whether anyone answers at an address.
SensorRequest ProbeRead(std::uint8_t address);
// The read at 250 that one sensor on the line answers with its own address.
SensorRequest AddressRead();
SensorRequest AddressChange(std::uint8_t current, std::uint8_t next);
// The address register read at an address: the read-back after a change.
SensorRequest AddressRegisterRead(std::uint8_t address);

}  // namespace exchange

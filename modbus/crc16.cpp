/*
 * Computes the checksum bit by bit, without a table. Crc16Update holds the loop, Crc16Value starts
 * it from the initial value, and Crc16 splits the result into its two wire bytes.
 */
#include "modbus/crc16.h"

#include <cassert>

namespace modbus {

std::uint16_t Crc16Value(std::span<const std::uint8_t> bytes) {
    return Crc16Update(0xFFFF, bytes);
}

std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    std::uint16_t reg = crc;
    for (std::uint8_t b : bytes) {
        reg ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit decides about the XOR and must be read before the shift drops it.
            const bool carry = (reg & 1U) != 0;
            reg = static_cast<std::uint16_t>(reg >> 1);
            if (carry)
                reg ^= 0xA001;
        }
    }
    return reg;
}

CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, int j) {
    // The last index is inclusive: j = 5 covers six bytes.
    const std::size_t covered = j < 0 ? 0 : static_cast<std::size_t>(j) + 1;
    assert(covered <= cmdstring.size());
    const std::uint16_t crc = Crc16Value(cmdstring.first(covered));
    return {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
}

}  // namespace modbus

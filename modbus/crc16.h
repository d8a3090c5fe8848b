#pragma once

#include <cstdint>
#include <span>

namespace modbus {

// The two CRC bytes in the order they go on the wire. HiByte is sent first and, despite its
// name, holds the CRC's low-order byte; LoByte is sent second and holds the high-order byte.
struct CrcBytes {
    std::uint8_t HiByte;
    std::uint8_t LoByte;
};

// CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF, no final XOR) over bytes 0 to j
// of cmdstring. A negative j covers no byte and gives FF FF. j must index into cmdstring.
CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, int j);

// The whole CRC as one number (its low-order byte goes first on the wire).
std::uint16_t Crc16Value(std::span<const std::uint8_t> bytes);

// Continues a CRC over more bytes: Crc16Value(a + b) == Crc16Update(Crc16Value(a), b).
std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes);

}  // namespace modbus

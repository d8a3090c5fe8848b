#pragma once

#include <array>
#include <cstdint>

// The three requests the tool sends, as the bytes that go on the wire.
namespace modbus {

constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kWriteSingleRegister = 0x06;
// The sensor keeps its own device address in this holding register.
constexpr std::uint16_t kAddressRegister = 0x0B00;
// Every sensor answers a read sent to this address, whatever its own address is.
constexpr std::uint8_t kReadAddressDevice = 250;
constexpr int kMinRegisterCount = 1;
constexpr int kMaxRegisterCount = 9;

// The read request: a MODBUS register read of eight bytes and one trailing 00, which lies
// outside the CRC and is always sent.
using MeasurementFrame = std::array<std::uint8_t, 9>;
using AddressFrame = std::array<std::uint8_t, 8>;

MeasurementFrame BuildMeasurementFrame(std::uint8_t address, std::uint8_t function,
                                       std::uint8_t startRegister, std::uint8_t registerCount);

// Length of a register-read reply: address, function, byte count, two bytes a register, CRC.
constexpr int ReplyLengthFor(int registerCount) {
    return 2 * registerCount + 5;
}

// A read of one register sent to kReadAddressDevice.
AddressFrame BuildAddressReadFrame();

// Writes newAddress into kAddressRegister of the device at currentAddress.
AddressFrame BuildAddressChangeFrame(std::uint8_t currentAddress, std::uint8_t newAddress);

// The reply thresholds of the address requests. An address-read reply carries one register:
// all seven bytes, so that its CRC can be checked. The sensor acknowledges an address change
// in six bytes; the eight of the standard echo complete at the request's deadline.
constexpr int kAddressReadThreshold = 7;
constexpr int kAddressChangeReplyLength = 6;

// A standard MODBUS read of holding registers: eight bytes, nothing after the CRC. A strict
// slave takes any byte after a request as the start of the next one.
using ReadFrame = std::array<std::uint8_t, 8>;
ReadFrame BuildReadFrame(std::uint8_t address, std::uint16_t startRegister,
                         std::uint16_t registerCount);

}  // namespace modbus

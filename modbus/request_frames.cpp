#include "modbus/request_frames.h"

#include <span>

#include "modbus/crc16.h"

namespace modbus {
namespace {

constexpr int kLastCoveredIndex = 5;

// Bytes 0 to 5 hold a request; 6 and 7 receive its CRC in wire order.
template <std::size_t N>
void AppendCrc(std::array<std::uint8_t, N>& frame) {
    const CrcBytes crc = Crc16(frame, kLastCoveredIndex);
    frame[6] = crc.HiByte;
    frame[7] = crc.LoByte;
}

}  // namespace

MeasurementFrame BuildMeasurementFrame(std::uint8_t address, std::uint8_t function,
                                       std::uint8_t startRegister, std::uint8_t registerCount) {
    MeasurementFrame frame{address, function, 0, startRegister, 0, registerCount, 0, 0, 0};
    AppendCrc(frame);
    return frame;
}

AddressFrame BuildAddressReadFrame() {
    AddressFrame frame{kReadAddressDevice, kReadHoldingRegisters, 0, 0, 0, 1, 0, 0};
    AppendCrc(frame);
    return frame;
}

AddressFrame BuildAddressChangeFrame(std::uint8_t currentAddress, std::uint8_t newAddress) {
    AddressFrame frame{currentAddress,
                       kWriteSingleRegister,
                       static_cast<std::uint8_t>(kAddressRegister >> 8),
                       static_cast<std::uint8_t>(kAddressRegister & 0xFF),
                       0,
                       newAddress,
                       0,
                       0};
    AppendCrc(frame);
    return frame;
}

ReadFrame BuildReadFrame(std::uint8_t address, std::uint16_t startRegister,
                         std::uint16_t registerCount) {
    ReadFrame frame{address,
                    kReadHoldingRegisters,
                    static_cast<std::uint8_t>(startRegister >> 8),
                    static_cast<std::uint8_t>(startRegister & 0xFF),
                    static_cast<std::uint8_t>(registerCount >> 8),
                    static_cast<std::uint8_t>(registerCount & 0xFF),
                    0,
                    0};
    AppendCrc(frame);
    return frame;
}

}  // namespace modbus

/*
 * Builds the requests sent to a sensor, each pairing a frame with the kind of reply it awaits and
 * that reply's length.
 */
#include "exchange/sensor_requests.h"

#include "modbus/request_frames.h"

namespace exchange {
namespace {

// Copies the frame into a vector, so that frame types of different sizes fit the one
// SensorRequest.
template <typename Frame>
SensorRequest Make(const Frame& frame, modbus::ReplyKind awaited, int replyLength) {
    return {std::vector<std::uint8_t>(frame.begin(), frame.end()), awaited, replyLength};
}

}  // namespace

SensorRequest ValuesRead(std::uint8_t address) {
    return Make(modbus::BuildReadFrame(address, 0, 4), modbus::ReplyKind::Measurement,
                modbus::ReplyLengthFor(4));
}

SensorRequest ProbeRead(std::uint8_t address) {
    return Make(modbus::BuildReadFrame(address, 0, 1), modbus::ReplyKind::Measurement,
                modbus::ReplyLengthFor(1));
}

SensorRequest AddressRead() {
    return Make(modbus::BuildAddressReadFrame(), modbus::ReplyKind::AddressRead,
                modbus::ReplyLengthFor(1));
}

// Goes to the device at current. Its reply length is a constant of its own, not one worked out
// from a register count as for the reads.
SensorRequest AddressChange(std::uint8_t current, std::uint8_t next) {
    return Make(modbus::BuildAddressChangeFrame(current, next), modbus::ReplyKind::AddressChange,
                modbus::kAddressChangeReplyLength);
}

// Awaits a Measurement reply as ProbeRead() does, being the same one-register read at another
// register.
SensorRequest AddressRegisterRead(std::uint8_t address) {
    return Make(modbus::BuildReadFrame(address, modbus::kAddressRegister, 1),
                modbus::ReplyKind::Measurement, modbus::ReplyLengthFor(1));
}

}  // namespace exchange

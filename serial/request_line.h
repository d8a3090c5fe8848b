#pragma once

#include <cstdint>
#include <span>

#include "serial/hex_box.h"
#include "serial/link_state.h"
#include "serial/serial_port.h"

// Steps that every request sender takes on the line.
namespace serial {

// Empties the receive buffer and disarms receive events while the frame is built.
void PrepareForRequest(SerialPort& port);

// Records the CRC bytes of a built frame (bytes 6 and 7) as the window's HiByte and LoByte.
void RecordCrc(LinkState& state, std::span<const std::uint8_t> frame);

// Builds SendText from the frame and shows it in txtCommand.
void ShowSentFrame(LinkState& state, HexBox& txtCommand, std::span<const std::uint8_t> frame);

}  // namespace serial

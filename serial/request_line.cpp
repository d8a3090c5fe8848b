/*
 * Readies the port for a request, then keeps the built frame's CRC and text in the shared
 * LinkState.
 */
#include "serial/request_line.h"

#include "modbus/hex_text.h"
#include "serial/text_box.h"

namespace serial {

void PrepareForRequest(SerialPort& port) {
    port.setInBufferCount(0);
    port.setInputLen(0);
    port.setInputMode(1);
    // A receive check still queued finds the threshold below 1 and raises nothing.
    port.setRThreshold(0);
}

void RecordCrc(LinkState& state, std::span<const std::uint8_t> frame) {
    // The frame must hold at least 8 bytes; span indexing checks no bounds.
    state.HiByte = frame[6];
    state.LoByte = frame[7];
}

void ShowSentFrame(LinkState& state, HexBox& txtCommand, std::span<const std::uint8_t> frame) {
    state.SendText = QString::fromStdString(modbus::SentFrameText(frame));
    SetBoxText(txtCommand, state.SendText);
}

}  // namespace serial

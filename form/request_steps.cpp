/*
 * Notes a built frame in the form's state, and shows its text in txtCommand.
 */
#include "form/request_steps.h"

#include "form/text_box.h"
#include "modbus/hex_text.h"

namespace form {

void RecordCrc(FormState& state, std::span<const std::uint8_t> frame) {
    // The frame must hold at least 8 bytes.
    state.HiByte = frame[6];
    state.LoByte = frame[7];
}

void ShowSentFrame(FormState& state, widgets::HexBox& txtCommand,
                   std::span<const std::uint8_t> frame) {
    state.SendText = QString::fromStdString(modbus::SentFrameText(frame));
    SetBoxText(txtCommand, state.SendText);
}

}  // namespace form

#pragma once

#include <cstdint>
#include <span>

#include "form/form_state.h"
#include "widgets/hex_box.h"

// Steps that every request sender takes beside the runner's: in the form's state and in
// txtCommand.
namespace form {

// Records the CRC bytes of a built frame (bytes 6 and 7) as the window's HiByte and LoByte.
void RecordCrc(FormState& state, std::span<const std::uint8_t> frame);

// Builds SendText from the frame and shows it in txtCommand.
void ShowSentFrame(FormState& state, widgets::HexBox& txtCommand,
                   std::span<const std::uint8_t> frame);

}  // namespace form

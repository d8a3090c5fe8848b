#pragma once

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "serial/serial_port.h"
#include "widgets/hex_box.h"

namespace address {

// The boxes the address requests write; the two addresses they read from the model.
struct AddressControls {
    widgets::HexBox* txtState;
    widgets::HexBox* txtCommand;
};

// "读地址" and "执行". Each counts its request as a measurement does; neither touches polling.
class AddressTool {
  public:
    AddressTool(const form::HandlerContext& context, AddressControls controls);

    // Reads the address of whichever sensor is on the line.
    void cmdReadAddClick();
    // Writes the new address into the address register of the device at the current one.
    void cmdChangeIDClick();

  private:
    // Through the runner; counts the request once it is written.
    void send(const exchange::SensorRequest& request);

    form::FormState& state_;
    form::FormModel& model_;
    AddressControls controls_;
    form::StatusIndicator& status_;
    form::MessageBoxes& messages_;
    exchange::ExchangeRunner& runner_;
};

}  // namespace address

#pragma once

#include <QLineEdit>
#include <array>

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "form/hex_box.h"
#include "serial/serial_port.h"

namespace address {

struct AddressControls {
    std::array<QLineEdit*, 2> txtSetID;  // 0: current address, 1: new address
    form::HexBox* txtState;
    form::HexBox* txtCommand;
};

// "读地址" and "执行". Neither counts a request nor touches polling.
class AddressTool {
  public:
    AddressTool(const form::HandlerContext& context, AddressControls controls);

    // Reads the address of whichever sensor is on the line.
    void cmdReadAddClick();
    // Writes the new address into the address register of the device at the current one.
    void cmdChangeIDClick();

  private:
    void send(std::span<const std::uint8_t> frame);

    serial::SerialPort& MSComm1_;
    form::FormState& state_;
    AddressControls controls_;
    form::StatusIndicator& status_;
    form::MessageBoxes& messages_;
};

}  // namespace address

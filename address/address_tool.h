#pragma once

#include <QLineEdit>
#include <array>

#include "serial/hex_box.h"
#include "serial/link_state.h"
#include "serial/serial_port.h"
#include "serial/window_seams.h"

namespace address {

struct AddressControls {
    std::array<QLineEdit*, 2> txtSetID;  // 0: current address, 1: new address
    serial::HexBox* txtState;
    serial::HexBox* txtCommand;
};

// "读地址" and "执行". Neither counts a request nor touches polling.
class AddressTool {
  public:
    AddressTool(serial::SerialPort& MSComm1, serial::LinkState& state, AddressControls controls,
                serial::StatusIndicator& status, serial::MessageSink& messages);

    // Reads the address of whichever sensor is on the line.
    void cmdReadAddClick();
    // Writes the new address into the address register of the device at the current one.
    void cmdChangeIDClick();

  private:
    void send(std::span<const std::uint8_t> frame);

    serial::SerialPort& MSComm1_;
    serial::LinkState& state_;
    AddressControls c_;
    serial::StatusIndicator& status_;
    serial::MessageSink& messages_;
};

}  // namespace address

#pragma once

#include <QLabel>
#include <QLineEdit>
#include <array>

#include "modbus/reply_decoder.h"
#include "serial/hex_box.h"
#include "serial/link_state.h"
#include "serial/serial_port.h"
#include "serial/window_seams.h"

namespace measure {

// The controls the receive handler writes, and the start register it reads.
struct ReceiveControls {
    QLabel* lblErrCounter;
    serial::HexBox* txtState;
    std::array<QLineEdit*, modbus::kValueBoxes> txtValue;
    QLineEdit* txtStartID;
    QLineEdit* txtSetID0;  // current device address
    QLineEdit* txtStationID;
};

// OnComm of the serial control: counts every event; a receive event shows the buffered
// bytes and decodes them as the awaited kind of reply.
class ReceiveHandler {
  public:
    ReceiveHandler(serial::SerialPort& MSComm1, serial::LinkState& state, ReceiveControls controls,
                   serial::StatusIndicator& status);

    void OnComm();

  private:
    void show(const modbus::ReplyEffects& effects);

    serial::SerialPort& MSComm1_;
    serial::LinkState& state_;
    ReceiveControls c_;
    serial::StatusIndicator& status_;
};

}  // namespace measure

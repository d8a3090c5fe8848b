#pragma once

#include <QLabel>
#include <QLineEdit>
#include <array>

#include "form/handler_context.h"
#include "form/window_seams.h"
#include "modbus/reply_decoder.h"
#include "form/hex_box.h"
#include "serial/serial_port.h"

namespace form {

// The controls the receive handler writes, and the start register it reads.
struct ReceiveControls {
    QLabel* lblErrCounter;
    form::HexBox* txtState;
    std::array<QLineEdit*, modbus::kValueBoxes> txtValue;
    QLineEdit* txtStartID;
    QLineEdit* txtSetID0;  // current device address
    QLineEdit* txtStationID;
};

// OnComm of the serial control: counts every event; a receive event shows the buffered
// bytes and decodes them as the awaited kind of reply.
class ReceiveHandler {
  public:
    ReceiveHandler(const HandlerContext& context, ReceiveControls controls);

    void OnComm(int event);

  private:
    void show(const modbus::ReplyEffects& effects);

    serial::SerialPort& MSComm1_;
    FormState& state_;
    ReceiveControls controls_;
    StatusIndicator& status_;
};

}  // namespace form

#pragma once

#include <QLabel>
#include "form/hex_box.h"

#include "form/handler_context.h"
#include "form/judged_reply.h"
#include "form/window_seams.h"
#include "record/exchange_tracker.h"
#include "serial/serial_port.h"

namespace form {

// The controls the receive handler writes.
struct ReceiveControls {
    QLabel* lblErrCounter;
    form::HexBox* txtState;
    ReplyBoxes boxes;
};

// OnComm of the serial control: a receive event counts the reply of the open request once,
// shows the buffered bytes and, once the tracker has judged them, what the reply may show.
class ReceiveHandler {
  public:
    ReceiveHandler(const HandlerContext& context, ReceiveControls controls);

    void OnComm(int event);

  private:
    serial::SerialPort& MSComm1_;
    FormState& state_;
    ReceiveControls controls_;
    StatusIndicator& status_;
    record::ExchangeTracker& tracker_;
};

}  // namespace form
